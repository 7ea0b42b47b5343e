/*
 * Handles the records command for issue records. runRecords parses the options, takes the first
 * positional word as the action (list or export), opens the existing database and passes the
 * remaining words to the matching function. list builds its query with listQuery and prints each
 * matching record as one tab-separated line. exportRecords writes the unfiltered list to a
 * workbook or a tab-separated file. Usage errors exit with 2 and database or register failures
 * with 1.
 */
#include "cli/Commands.h"

#include "registers/IssueRecords.h"

namespace {

// Printed on every usage error of runRecords, list and exportRecords.
const QString kUsage
    = QStringLiteral("用法: liftcard-cli records list [--search FIELD TEXT] [--database PATH]\n"
                     "       liftcard-cli records export [--format xlsx|tsv] [--output FILE] "
                     "[--database PATH]\n");

// The query of the list: every record, or those of --search FIELD TEXT. false with the cause
// said and *status the exit status.
bool listQuery(const QCommandLineParser& parser, const QStringList& words, CliStreams& io,
    IssueRecordQuery* query, int* status)
{
    *status = 2;
    // Without --search, any word after "list" is a usage error: "records list foo" exits with 2.
    if (!parser.isSet(QStringLiteral("search"))) {
        if (words.isEmpty())
            return true;
        io.err << kUsage;
        return false;
    }
    IssueRecords::SearchField field {};
    // --search takes the field as its value, so exactly one word must be left for the text:
    // "records list --search NAME TEXT" leaves words == ["TEXT"].
    if (words.size() != 1
        || !IssueRecords::searchFieldNamed(parser.value(QStringLiteral("search")), &field)) {
        io.err << "查询项为 " << IssueRecords::searchFieldNames().join(QLatin1Char('|'))
               << "，后跟查询内容\n";
        return false;
    }
    QString error;
    // A refusal here concerns the search text rather than the command line, so the status is
    // changed to 1.
    if (IssueRecords::searchQuery(field, words.at(0), query, &error))
        return true;
    io.err << error << "\n";
    *status = 1;
    return false;
}

int list(const QCommandLineParser& parser, const QStringList& words, CliStreams& io)
{
    IssueRecordQuery query;
    int status = 0;
    if (!listQuery(parser, words, io, &query, &status))
        return status;
    QString error;
    // Each record is printed from inside the callback as it is read, so nothing accumulates;
    // returning true asks forEach to go on to the next record.
    const bool read = IssueRecords::forEach(
        query,
        [&io](const IssueRecord& r) {
            io.out << IssueRecords::cells(r).join(QLatin1Char('\t')) << "\n";
            return true;
        },
        &error);
    if (!read) {
        io.err << error << "\n";
        return 1;
    }
    return 0;
}

int exportRecords(const QCommandLineParser& parser, const QStringList& words, CliStreams& io)
{
    const QString format = parser.value(QStringLiteral("format"));
    // The parser already defaults --format to xlsx, so this check only rejects other values; extra
    // words are also refused.
    if (!words.isEmpty() || (format != QLatin1String("xlsx") && format != QLatin1String("tsv"))) {
        io.err << kUsage;
        return 2;
    }
    QString message;
    QString error;
    // The export is always unfiltered; an empty --output value is passed on unchanged. Any result
    // other than Written counts as a failure.
    if (IssueRecords::exportList(IssueRecordQuery(), format == QLatin1String("tsv"),
            parser.value(QStringLiteral("output")), &message, &error)
        != IssueRecords::ExportResult::Written) {
        io.err << error << "\n";
        return 1;
    }
    io.out << message << "\n";
    return 0;
}

} // namespace

int runRecords(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addDatabaseOption(parser);
    parser.addOption(
        QCommandLineOption(QStringLiteral("search"), QStringLiteral("查询项"), QStringLiteral("FIELD")));
    parser.addOption(QCommandLineOption(QStringLiteral("format"), QStringLiteral("导出格式"),
        QStringLiteral("FORMAT"), QStringLiteral("xlsx")));
    parser.addOption(
        QCommandLineOption(QStringLiteral("output"), QStringLiteral("导出文件"), QStringLiteral("FILE")));
    if (!parseArgs(parser, args, io))
        return 2;
    QStringList words = parser.positionalArguments();
    // takeFirst removes the action, so words holds only what follows it.
    const QString action = words.isEmpty() ? QString() : words.takeFirst();
    if (action != QLatin1String("list") && action != QLatin1String("export")) {
        io.err << kUsage;
        return 2;
    }
    // The database is opened only after the action is known, so a usage error never touches the
    // file.
    if (!openExistingDatabase(databasePath(parser), io))
        return 1;
    return action == QLatin1String("list") ? list(parser, words, io) : exportRecords(parser, words, io);
}
