#include "cli/Commands.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    CliStreams io { in, out, err };
    const int status = runCli(app.arguments().mid(1), io);
    out.flush();
    err.flush();
    return status;
}
