#pragma once
// liftcard-cli run in process, its standard streams on string buffers.

#include "cli/Commands.h"

#include <QIODevice>

struct CliRun {
    int status = 0;
    QString out;
    QString err;
};

inline CliRun runCliInProcess(const QStringList& args, const QString& input = QString())
{
    QString in = input;
    CliRun run;
    QTextStream inStream(&in, QIODevice::ReadOnly);
    QTextStream outStream(&run.out, QIODevice::WriteOnly);
    QTextStream errStream(&run.err, QIODevice::WriteOnly);
    CliStreams io { inStream, outStream, errStream };
    run.status = runCli(args, io);
    outStream.flush();
    errStream.flush();
    return run;
}

// The same, appending the output to *out and *err; returns the exit status.
inline int cli(const QStringList& args, const QString& input, QString* out, QString* err)
{
    const CliRun run = runCliInProcess(args, input);
    *out += run.out;
    *err += run.err;
    return run.status;
}
