// card read-records: the usage records of the record card on the reader.

#include "cli/Commands.h"

#include "reading/UsageRecords.h"
#include "registers/RecordCardReading.h"
#include "registers/UsageRecordExport.h"

namespace {

const char kUsage[] = "用法: liftcard-cli card read-records [--database PATH] [--port NAME] [--save] "
                      "[--format xlsx|tsv] [--output FILE]\n";

} // namespace

// card read-records: one tab-separated line per row, the cells of the record list in its
// column order; the lines the window adds to its read-card box and its messages go to standard
// error. --save writes the rows as "保存到EXCEL" does (next to the database), --output FILE
// writes them there, --format tsv as tab-separated text instead of a workbook.
int runCardReadRecords(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addDatabaseOption(parser);
    parser.addOption(QCommandLineOption(QStringLiteral("port"),
        QStringLiteral("读写器串口（默认用本地配置的串口）"), QStringLiteral("NAME")));
    parser.addOption(QCommandLineOption(QStringLiteral("save"), QStringLiteral("保存使用记录")));
    parser.addOption(QCommandLineOption(QStringLiteral("format"), QStringLiteral("保存格式"),
        QStringLiteral("xlsx|tsv"), QStringLiteral("xlsx")));
    parser.addOption(
        QCommandLineOption(QStringLiteral("output"), QStringLiteral("保存到文件"), QStringLiteral("FILE")));
    if (!parseArgs(parser, args, io)) {
        io.err << kUsage;
        return 2;
    }
    const QString format = parser.value(QStringLiteral("format"));
    if (!parser.positionalArguments().isEmpty()) {
        io.err << "未知参数: " << parser.positionalArguments().join(QLatin1Char(' ')) << "\n" << kUsage;
        return 2;
    }
    if (format != QLatin1String("xlsx") && format != QLatin1String("tsv")) {
        io.err << "--format 应为 xlsx 或 tsv: " << format << "\n" << kUsage;
        return 2;
    }
    if (!openExistingDatabase(databasePath(parser), io))
        return 1;
    LocalSettings settings;
    if (!loadSettings(settings, io))
        return 1;
    if (parser.isSet(QStringLiteral("port")))
        settings.port = parser.value(QStringLiteral("port"));

    QByteArray area;
    if (!readRecordCard(settings, io, &area))
        return 1;

    QVector<QStringList> rows;
    for (const UsageRecord& record : parseRecordArea(area)) {
        rows << recordListCells(record, int(rows.size()) + 1);
        io.out << rows.last().join(QLatin1Char('\t')) << "\n";
    }
    io.err << "完成\n";
    if (!parser.isSet(QStringLiteral("save")) && !parser.isSet(QStringLiteral("output")))
        return 0;
    QString error;
    const QString path
        = saveUsageRecords(rows, format == QLatin1String("tsv") ? ExportFormat::Tsv : ExportFormat::Xlsx,
            parser.value(QStringLiteral("output")), &error);
    if (path.isEmpty()) {
        io.err << "使用记录保存失败!\n" << error << "\n";
        return 1;
    }
    io.err << usageRecordsSavedText(path) << "\n";
    return 0;
}
