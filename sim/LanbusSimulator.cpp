#include "SimCommands.h"

#include <QTextStream>

// Placeholder until the network module simulator is built.
int runLanbusSimulator(const QStringList&)
{
    QTextStream(stderr) << "尚未实现\n";
    return 2;
}
