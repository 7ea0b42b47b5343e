/*
 * Runs the simulator named by the first argument with the remaining arguments, under the
 * QCoreApplication made here. A missing or unknown name prints usage and exits with 2.
 */
#include "SimCommands.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString which = args.value(0);
    if (which == QLatin1String("issuer"))
        return runIssuerSimulator(args.mid(1));
    if (which == QLatin1String("lanbus"))
        return runLanbusSimulator(args.mid(1));
    if (which == QLatin1String("controller"))
        return runControllerSimulator(args.mid(1));
    QTextStream(stderr) << "用法: liftcard-sim issuer|lanbus|controller ...\n";
    return 2;
}
