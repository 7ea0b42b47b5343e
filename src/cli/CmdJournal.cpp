/*
 * Runs the journal command: it parses the options, checks the action word and its count of words,
 * opens the existing database, then hands the work to CardJournal. list prints each entry's cells
 * joined by tabs, one line per entry, while complete and drop act on one entry named by a parsed
 * ID. Every path returns 2 for a malformed command line, 1 for a failure and 0 for success.
 * Results go to standard output and errors to standard error. No CardJournal call is made before
 * the database is open.
 */
#include "cli/Commands.h"

#include "registers/CardJournal.h"

namespace {

// Prints the synopsis on standard error and returns 2, the exit code this command keeps for
// malformed command lines.
int usage(CliStreams& io)
{
    io.err << "用法: liftcard-cli journal list [--all] | journal complete ID [--verify] [--port NAME] | "
              "journal drop ID [--database PATH]\n";
    return 2;
}

// The outcome of an action on one entry: its text on standard output, or the error on standard
// error.
int finish(bool done, const QString& doneText, const QString& error, CliStreams& io)
{
    if (!done) {
        io.err << error << "\n";
        return 1;
    }
    io.out << doneText << "\n";
    return 0;
}

int list(bool all, CliStreams& io)
{
    QVector<CardJournal::Entry> entries;
    QString error;
    // --all is passed straight through; CardJournal::list decides which entries it returns for
    // each value.
    if (!CardJournal::list(all, entries, &error)) {
        io.err << error << "\n";
        return 1;
    }
    for (const CardJournal::Entry& entry : entries)
        io.out << CardJournal::cells(entry).join(QLatin1Char('\t')) << "\n";
    return 0;
}

} // namespace

// journal list [--all] | journal complete ID [--verify] | journal drop ID: the card-write
// journal's open entries, completed or abandoned as the window's "未完成的制卡" does.
int runJournal(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addDatabaseOption(parser);
    addPortOption(parser);
    parser.addOption(QCommandLineOption(QStringLiteral("all")));
    parser.addOption(QCommandLineOption(QStringLiteral("verify")));
    if (!parseArgs(parser, args, io))
        return 2;
    const QStringList words = parser.positionalArguments();
    const QString action = words.value(0);
    // list must stand alone, while complete and drop take exactly one more word, the entry ID.
    // Anything else prints the usage, including no action at all, where value(0) gives an empty
    // string.
    const bool onEntry = action == QLatin1String("complete") || action == QLatin1String("drop");
    if (!(action == QLatin1String("list") && words.size() == 1) && !(onEntry && words.size() == 2))
        return usage(io);
    if (!openExistingDatabase(databasePath(parser), io))
        return 1;
    if (action == QLatin1String("list"))
        return list(parser.isSet(QStringLiteral("all")), io);
    qint64 id = 0;
    QString error;
    // A malformed ID fails with CardJournal's own message before any entry is touched.
    if (!CardJournal::parseId(words.at(1), id, &error))
        return finish(false, QString(), error, io);
    if (action == QLatin1String("drop"))
        return finish(CardJournal::drop(id, &error), QStringLiteral("已作废"), error, io);
    // With --verify the card on the reader at --port is checked against the entry before it is
    // completed. Without it the entry is completed as it stands.
    if (parser.isSet(QStringLiteral("verify")))
        return finish(CardJournal::verifyAndComplete(id, portOption(parser), &error),
            QStringLiteral("卡上的数据与制卡记录相符，已补记"), error, io);
    return finish(CardJournal::complete(id, &error), QStringLiteral("已补记"), error, io);
}
