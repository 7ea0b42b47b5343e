/*
 * Collects the command words, starts a widgets application only when ridesNeedWindowSystem says
 * those words need one (a core application otherwise), runs the command through runCli on the
 * standard streams and returns its status as the exit code.
 */
#include "cli/Commands.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    // A chart is drawn with the widgets' graphics scene; without a display it is drawn offscreen.
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    std::unique_ptr<QCoreApplication> app;
    if (ridesNeedWindowSystem(words)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
            && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    CliStreams io { in, out, err };
    // mid(1) drops the program name; the flushes below push out everything written before the
    // status is returned.
    const int status = runCli(app->arguments().mid(1), io);
    out.flush();
    err.flush();
    return status;
}
