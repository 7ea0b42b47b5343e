#include "cli/Commands.h"

// Placeholder until this command is built.
int runCardRead(const QStringList&, CliStreams& io)
{
    io.err << "尚未实现\n";
    return 2;
}

int runCardWriteImage(const QStringList&, CliStreams& io)
{
    io.err << "尚未实现\n";
    return 2;
}

int runScan(const QStringList&, CliStreams& io)
{
    io.err << "尚未实现\n";
    return 2;
}

