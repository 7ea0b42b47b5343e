#include "cli/Commands.h"

// Placeholder until this command is built.
int runCardDecode(const QStringList&, CliStreams& io)
{
    io.err << "尚未实现\n";
    return 2;
}

