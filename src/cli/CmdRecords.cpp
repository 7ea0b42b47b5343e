#include "cli/Commands.h"

#include "registers/IssueRecords.h"

namespace {

const QString kUsage
    = QStringLiteral("用法: liftcard-cli records list [--search FIELD TEXT] [--database PATH]\n"
                     "       liftcard-cli records export [--format xlsx|tsv] [--output FILE] "
                     "[--database PATH]\n");

// The search chooser's item, or the column it searches.
bool searchField(const QString& name, IssueRecords::SearchField* field)
{
    static const QStringList columns
        = { QStringLiteral("卡号"), QStringLiteral("缴费日期"), QStringLiteral("姓名") };
    int index = int(IssueRecords::searchFieldNames().indexOf(name));
    if (index < 0)
        index = int(columns.indexOf(name));
    *field = IssueRecords::SearchField(index);
    return index >= 0;
}

int list(const QCommandLineParser& parser, const QStringList& words, CliStreams& io)
{
    QVector<IssueRecord> records;
    QString error;
    bool ok = false;
    if (parser.isSet(QStringLiteral("search"))) {
        IssueRecords::SearchField field {};
        if (words.size() != 1 || !searchField(parser.value(QStringLiteral("search")), &field)) {
            io.err << "查询项为 " << IssueRecords::searchFieldNames().join(QLatin1Char('|'))
                   << "，后跟查询内容\n";
            return 2;
        }
        ok = IssueRecords::search(field, words.at(0), records, &error);
    } else if (words.isEmpty()) {
        ok = IssueRecords::all(records, &error);
    } else {
        io.err << kUsage;
        return 2;
    }
    if (!ok) {
        io.err << error << "\n";
        return 1;
    }
    for (const IssueRecord& r : records)
        io.out << IssueRecords::cells(r).join(QLatin1Char('\t')) << "\n";
    return 0;
}

int exportRecords(const QCommandLineParser& parser, const QStringList& words, CliStreams& io)
{
    const QString format = parser.value(QStringLiteral("format"));
    if (!words.isEmpty() || (format != QLatin1String("xlsx") && format != QLatin1String("tsv"))) {
        io.err << kUsage;
        return 2;
    }
    QVector<IssueRecord> records;
    QString message;
    QString error;
    if (!IssueRecords::all(records, &error)
        || !IssueRecords::exportList(records, format == QLatin1String("tsv"),
            parser.value(QStringLiteral("output")), &message, &error)) {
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
    const QString action = words.isEmpty() ? QString() : words.takeFirst();
    if (action != QLatin1String("list") && action != QLatin1String("export")) {
        io.err << kUsage;
        return 2;
    }
    if (!openExistingDatabase(databasePath(parser), io))
        return 1;
    return action == QLatin1String("list") ? list(parser, words, io) : exportRecords(parser, words, io);
}
