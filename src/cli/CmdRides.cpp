// rides import|list|stats|chart: the ride history kept from record cards.

#include "cli/Commands.h"

#include "charts/RideCharts.h"
#include "registers/NumberText.h"
#include "registers/RecordCardReading.h"
#include "registers/RideHistory.h"

namespace {

// Printed by prepare, runStats, runChart and runRides whenever the words or options do not fit.
const char kUsage[]
    = "用法: liftcard-cli rides import [--elevator N] [--port NAME] [--database PATH]\n"
      "       liftcard-cli rides list [--from D] [--to D] [--elevator N] [--owner N] "
      "[--operation OP] [--database PATH]\n"
      "       liftcard-cli rides stats --by day|hour|elevator [--format text|tsv] [过滤选项]\n"
      "       liftcard-cli rides chart --by day|hour|elevator|idle --output FILE.png [过滤选项]\n";

// The list's rides are printed a page at a time, so that a million rides need no more memory
// than a page.
constexpr int kPrintPage = 10000;

// The filter options shared by list, stats and chart; readFilter turns them into a RideFilter.
void addFilterOptions(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(
        QStringLiteral("from"), QStringLiteral("起始日期 yyyy-MM-dd"), QStringLiteral("D")));
    parser.addOption(
        QCommandLineOption(QStringLiteral("to"), QStringLiteral("截止日期 yyyy-MM-dd"), QStringLiteral("D")));
    parser.addOption(
        QCommandLineOption(QStringLiteral("elevator"), QStringLiteral("电梯编号"), QStringLiteral("N")));
    parser.addOption(
        QCommandLineOption(QStringLiteral("owner"), QStringLiteral("用户编号"), QStringLiteral("N")));
    parser.addOption(
        QCommandLineOption(QStringLiteral("operation"), QStringLiteral("操作"), QStringLiteral("OP")));
}

// An unset option leaves *date as it was and succeeds, so the filter keeps its own default for
// that end.
bool readDate(const QCommandLineParser& parser, const QString& name, QDate* date, CliStreams& io)
{
    if (!parser.isSet(name))
        return true;
    *date = QDate::fromString(parser.value(name), Qt::ISODate);
    // Qt::ISODate accepts only yyyy-MM-dd, so text such as "tomorrow" gives an invalid date and
    // the option is refused.
    if (date->isValid())
        return true;
    io.err << "--" << name << " 应为日期 yyyy-MM-dd: " << parser.value(name) << "\n";
    return false;
}

// The filter the options give, checked by the register; false with the message printed.
bool readFilter(const QCommandLineParser& parser, RideFilter* filter, CliStreams& io)
{
    // Both dates are read before the numbers; the first bad date stops the check and its message
    // is the only one printed.
    if (!readDate(parser, QStringLiteral("from"), &filter->from, io)
        || !readDate(parser, QStringLiteral("to"), &filter->to, io))
        return false;
    // Converting the text of an unset option is left to optionalNumberFromText.
    filter->elevator = optionalNumberFromText(parser.value(QStringLiteral("elevator")));
    filter->number = optionalNumberFromText(parser.value(QStringLiteral("owner")));
    filter->operation = parser.value(QStringLiteral("operation"));
    // The register has the final word on the whole filter; an empty message means accepted.
    const QString refused = RideHistory::validateFilter(*filter);
    if (refused.isEmpty())
        return true;
    io.err << refused << "\n";
    return false;
}

// Parses the options and opens the database; 0 when the command may go on, else its exit status.
int prepare(QCommandLineParser& parser, const QStringList& args, CliStreams& io)
{
    addDatabaseOption(parser);
    // A parse failure and leftover positional words both end with the usage and status 2; only
    // leftover words are named first.
    if (!parseArgs(parser, args, io) || !parser.positionalArguments().isEmpty()) {
        if (!parser.positionalArguments().isEmpty())
            io.err << "未知参数: " << parser.positionalArguments().join(QLatin1Char(' ')) << "\n";
        io.err << kUsage;
        return 2;
    }
    // 0 means go on, so callers can write "if (const int status = prepare(...))".
    return openExistingDatabase(databasePath(parser), io) ? 0 : 1;
}

// Reads the record card and adds its rides to the history under one elevator.
int runImport(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(
        QStringLiteral("elevator"), QStringLiteral("记录卡采集自的电梯编号"), QStringLiteral("N")));
    addPortOption(parser);
    // The card is read only after the options and database are settled, so a usage error never
    // touches the reader.
    if (const int status = prepare(parser, args, io))
        return status;
    LocalSettings settings;
    if (!loadSettings(settings, io))
        return 1;
    // An empty port option means the configured port from the settings applies.
    if (!portOption(parser).isEmpty())
        settings.port = portOption(parser);

    QByteArray area;
    CardUid uid {};
    // The UID is needed as well as the area, because it keys the remembered elevator and the
    // import.
    if (!readRecordCard(settings, io, &area, &uid))
        return 1;

    QString error;
    const QString uidText = recordCardUidText(uid);
    // --elevator wins; only without it is the elevator remembered for this card asked for.
    std::optional<int> elevator = optionalNumberFromText(parser.value(QStringLiteral("elevator")));
    // The lookup can succeed yet find nothing, which leaves elevator empty and is handled next.
    if (!elevator && !RideHistory::rememberedElevator(uidText, &elevator, &error)) {
        io.err << error << "\n";
        return 1;
    }
    // Neither --elevator nor a remembered elevator: the import cannot say where the rides were
    // taken.
    if (!elevator) {
        io.err << "记录卡" << uidText << "没有记住的电梯，请用 --elevator 指定采集的电梯\n";
        return 1;
    }
    int added = 0;
    // added receives how many rides were new, which the summary line reports.
    if (!RideHistory::importRecordCard(area, uidText, *elevator, &added, &error)) {
        io.err << error << "\n";
        return 1;
    }
    io.out << QStringLiteral("记录卡%1（电梯%2）：新增乘梯记录%3条\n").arg(uidText).arg(*elevator).arg(added);
    return 0;
}

int runList(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addFilterOptions(parser);
    if (const int status = prepare(parser, args, io))
        return status;
    RideFilter filter;
    if (!readFilter(parser, &filter, io))
        return 2;
    QString error;
    // Pages of kPrintPage rides are printed until a short one arrives: 25000 rides give pages of
    // 10000, 10000 and 5000; exactly 20000 give a third, empty page, which ends the loop.
    for (int offset = 0;; offset += kPrintPage) {
        QVector<Ride> rides;
        // Paging by offset over one fixed ordering column keeps the pages from overlapping or
        // skipping rides.
        if (!RideHistory::page(filter, RideHistory::TimeColumn, true, offset, kPrintPage, rides, &error)) {
            io.err << error << "\n";
            return 1;
        }
        for (const Ride& ride : rides)
            io.out << RideHistory::cells(ride).join(QLatin1Char('\t')) << "\n";
        // A page shorter than asked for is the last one.
        if (rides.size() < kPrintPage)
            return 0;
    }
}

int runStats(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addFilterOptions(parser);
    parser.addOption(QCommandLineOption(
        QStringLiteral("by"), QStringLiteral("统计方式"), QStringLiteral("day|hour|elevator")));
    parser.addOption(QCommandLineOption(QStringLiteral("format"), QStringLiteral("输出格式"),
        QStringLiteral("text|tsv"), QStringLiteral("text")));
    if (const int status = prepare(parser, args, io))
        return status;
    // by is set only when groupByName succeeds; otherwise the command stops before it is used.
    RideHistory::GroupBy by;
    const QString format = parser.value(QStringLiteral("format"));
    // --by has no default, so leaving it out fails groupByName and prints the usage.
    if (!RideHistory::groupByName(parser.value(QStringLiteral("by")), &by)
        || (format != QLatin1String("text") && format != QLatin1String("tsv"))) {
        io.err << kUsage;
        return 2;
    }
    RideFilter filter;
    if (!readFilter(parser, &filter, io))
        return 2;
    QVector<QPair<QString, int>> counts;
    QString error;
    if (!RideHistory::stats(filter, by, counts, &error)) {
        io.err << error << "\n";
        return 1;
    }
    // Only the tsv format has a header row, named after the grouping; the text format separates
    // label and count with two spaces.
    const bool tsv = format == QLatin1String("tsv");
    if (tsv) {
        const QString group = by == RideHistory::GroupBy::Day ? QStringLiteral("日期")
            : by == RideHistory::GroupBy::Hour                ? QStringLiteral("时")
                                                              : QStringLiteral("电梯编号");
        io.out << group << "\t乘梯次数\n";
    }
    // Each pair is a group label and its ride count, printed in the order stats returns them.
    for (const auto& c : counts)
        io.out << c.first << (tsv ? "\t" : "  ") << c.second << "\n";
    return 0;
}

int runChart(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addFilterOptions(parser);
    parser.addOption(QCommandLineOption(
        QStringLiteral("by"), QStringLiteral("图表"), QStringLiteral("day|hour|elevator|idle")));
    parser.addOption(
        QCommandLineOption(QStringLiteral("output"), QStringLiteral("PNG文件"), QStringLiteral("FILE")));
    if (const int status = prepare(parser, args, io))
        return status;
    // "idle" is not looked up with kindFromWord, so kind must start as IdleOwners for it.
    RideCharts::Kind kind = RideCharts::IdleOwners;
    const QString by = parser.value(QStringLiteral("by"));
    // --output is required: a chart is only ever saved to a file, never printed.
    if ((by != QLatin1String("idle") && !RideCharts::kindFromWord(by, &kind))
        || parser.value(QStringLiteral("output")).isEmpty()) {
        io.err << kUsage;
        return 2;
    }
    RideFilter filter;
    if (!readFilter(parser, &filter, io))
        return 2;
    QString error;
    const QString path = parser.value(QStringLiteral("output"));
    // The PNG is always 1200 by 700 pixels.
    if (!RideCharts::savePng(kind, filter, path, QSize(1200, 700), &error)) {
        io.err << error << "\n";
        return 1;
    }
    io.out << QStringLiteral("图表保存成功!\n") << path << "\n";
    return 0;
}

} // namespace

// Dispatches on the first word and passes the words after it; an empty args gives an empty verb
// and the usage.
int runRides(const QStringList& args, CliStreams& io)
{
    const QString verb = args.value(0);
    if (verb == QLatin1String("import"))
        return runImport(args.mid(1), io);
    if (verb == QLatin1String("list"))
        return runList(args.mid(1), io);
    if (verb == QLatin1String("stats"))
        return runStats(args.mid(1), io);
    if (verb == QLatin1String("chart"))
        return runChart(args.mid(1), io);
    io.err << kUsage;
    return 2;
}

// Takes the whole command line, so the first word must be "rides" and the second "chart".
bool ridesNeedWindowSystem(const QStringList& args)
{
    return args.value(0) == QLatin1String("rides") && args.value(1) == QLatin1String("chart");
}
