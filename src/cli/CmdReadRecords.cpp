// card read-records: the usage records of the record card on the reader.

#include "cli/Commands.h"

#include "db/Settings.h"
#include "reading/UsageRecords.h"
#include "registers/RecordCardReading.h"

// card read-records [--database PATH] [--port NAME]: one tab-separated line per row, the
// cells of the record list in its column order; the lines the window adds to its read-card
// box and its messages go to standard error.
int runCardReadRecords(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addDatabaseOption(parser);
    parser.addOption(QCommandLineOption(QStringLiteral("port"),
        QStringLiteral("读写器串口（默认用本地配置的串口）"), QStringLiteral("NAME")));
    if (!parseArgs(parser, args, io) || !parser.positionalArguments().isEmpty()) {
        if (!parser.positionalArguments().isEmpty())
            io.err << "未知参数: " << parser.positionalArguments().join(QLatin1Char(' ')) << "\n";
        io.err << "用法: liftcard-cli card read-records [--database PATH] [--port NAME]\n";
        return 2;
    }
    if (!openExistingDatabase(databasePath(parser), io))
        return 1;
    LocalSettings settings;
    QString error;
    if (!LoadSettings(settings, &error)) {
        io.err << error << "\n";
        return 1;
    }
    if (parser.isSet(QStringLiteral("port")))
        settings.port = parser.value(QStringLiteral("port"));

    QByteArray area;
    QStringList lines;
    const int result = ReadRecordCard(settings, &area, {}, &lines, &error);
    for (const QString& line : lines)
        io.err << line << "\n";
    if (result == CardResult::SectorFailed)
        io.err << "读卡失败\n";
    else if (!error.isEmpty())
        io.err << error << "\n";
    if (result != CardResult::Success)
        return 1;

    int number = 0;
    for (const UsageRecord& row : parseRecordArea(area))
        io.out << recordListCells(row, ++number).join(QLatin1Char('\t')) << "\n";
    io.err << "完成\n";
    return 0;
}
