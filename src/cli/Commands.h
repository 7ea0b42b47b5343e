#pragma once
// The commands of liftcard-cli. Each takes the arguments after its own words and returns the
// exit status; output goes through the streams so that tests can read it.

#include <QStringList>
#include <QTextStream>

struct CliStreams
{
    QTextStream& in;
    QTextStream& out;
    QTextStream& err;
};

// Removes "NAME VALUE" from args and returns VALUE, or fallback when the option is absent.
// Sets *missingValue when the option is the last word.
QString takeOption(QStringList& args, const QString& name, const QString& fallback = QString(),
                   bool* missingValue = nullptr);
// The database named by --database, or CardDbase.db in the working folder.
QString takeDatabasePath(QStringList& args);

int runCli(const QStringList& args, CliStreams& io); // the whole command line after the program

int runDb(const QStringList& args, CliStreams& io);            // db init|upgrade|info
int runAccount(const QStringList& args, CliStreams& io);       // account add NAME --admin|--operator
int runCardImage(const QStringList& args, CliStreams& io);     // card image KIND [--input FILE]
int runCardDecode(const QStringList& args, CliStreams& io);    // card decode [--database P]
int runCardRead(const QStringList& args, CliStreams& io);      // card read --port P
int runCardWriteImage(const QStringList& args, CliStreams& io); // card write-image --port P
int runScan(const QStringList& args, CliStreams& io);          // scan
int runSettings(const QStringList& args, CliStreams& io);      // settings get|set
int runElevator(const QStringList& args, CliStreams& io);      // elevator add|list|card
