// owner import FILE [--dry-run] [--mapping FILE] [--encoding E], owner export [--format xlsx|tsv]
// [--output FILE]: the owner register from and to a spreadsheet.

#include "cli/Commands.h"

#include "registers/OwnerImport.h"
#include "sheets/Sheet.h"

namespace {

const QString kUsage = QStringLiteral(
    "用法: liftcard-cli owner import FILE [--dry-run] [--mapping FILE] [--encoding utf-8|gb18030] "
    "[--database PATH]\n"
    "       liftcard-cli owner export [--format xlsx|tsv] [--output FILE] [--database PATH]\n");

// The header row and where each column goes, so that a dry run shows what the import would read.
void printMapping(const OwnerImport::Source& source, CliStreams& io)
{
    // headerRow is zero-based, so it is shown plus one: a header at index 0 prints as row 1.
    io.out << "表头：第" << source.headerRow + 1 << "行";
    if (!source.sheet.encoding.isEmpty())
        io.out << "（编码 " << source.sheet.encoding << "）";
    io.out << "\n";
    for (int c = 0; c < source.headers.size(); ++c) {
        // Columns with a blank header are left out. Each other column shows its letter, its header
        // text and the field it maps to. It shows 不导入 when heads has no field for that index,
        // since value() gives an empty string past the end.
        if (source.headers.at(c).trimmed().isEmpty())
            continue;
        const QString head = source.heads.value(c);
        io.out << Sheets::columnName(c) << "列“" << source.headers.at(c) << "” → "
               << (head.isEmpty() ? QStringLiteral("不导入") : head) << "\n";
    }
}

} // namespace

int runOwnerImport(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addDatabaseOption(parser);
    parser.addOption(QCommandLineOption(QStringLiteral("dry-run"), QStringLiteral("只检查，不导入")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("mapping"), QStringLiteral("列对应(JSON)"), QStringLiteral("FILE")));
    parser.addOption(
        QCommandLineOption(QStringLiteral("encoding"), QStringLiteral("文本编码"), QStringLiteral("E")));
    if (!parseArgs(parser, args, io))
        return 2;
    const QStringList words = parser.positionalArguments();
    if (words.size() != 1) {
        io.err << kUsage;
        return 2;
    }
    if (!openExistingDatabase(databasePath(parser), io))
        return 1;
    OwnerImport::Source source;
    QString error;
    OwnerImport::Mapping mapping;
    // Opening the file and the optional mapping run in order and stop at the first failure. The
    // mapping file is read only after the source has opened, then applied to that source, so the
    // dry run and the import both work from the remapped columns.
    if (!OwnerImport::open(words.at(0), parser.value(QStringLiteral("encoding")), &source, &error)
        || (parser.isSet(QStringLiteral("mapping"))
            && (!OwnerImport::readMappingFile(parser.value(QStringLiteral("mapping")), &mapping, &error)
                || !OwnerImport::applyMapping(mapping, &source, &error)))) {
        io.err << error << "\n";
        return 1;
    }
    // The mapping is printed before either the dry run or the import, so both outputs begin with
    // the columns they used.
    printMapping(source, io);
    if (parser.isSet(QStringLiteral("dry-run"))) {
        const OwnerImport::DryRun run = OwnerImport::dryRun(source);
        (run.ok() ? io.out : io.err) << run.report().join(QLatin1Char('\n')) << "\n";
        return run.ok() ? 0 : 1;
    }
    QString message;
    if (!OwnerImport::import(source, &message, &error)) {
        io.err << error << "\n";
        return 1;
    }
    io.out << message << "\n";
    return 0;
}

int runOwnerExport(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addDatabaseOption(parser);
    parser.addOption(QCommandLineOption(QStringLiteral("format"), QStringLiteral("导出格式"),
        QStringLiteral("FORMAT"), QStringLiteral("xlsx")));
    parser.addOption(
        QCommandLineOption(QStringLiteral("output"), QStringLiteral("导出文件"), QStringLiteral("FILE")));
    if (!parseArgs(parser, args, io))
        return 2;
    const QString format = parser.value(QStringLiteral("format"));
    if (!parser.positionalArguments().isEmpty()
        || (format != QLatin1String("xlsx") && format != QLatin1String("tsv"))) {
        io.err << kUsage;
        return 2;
    }
    if (!openExistingDatabase(databasePath(parser), io))
        return 1;
    QString message, error;
    // The output path is passed as given; it is an empty string when --output is absent.
    if (!OwnerImport::exportOwners(
            format == QLatin1String("tsv"), parser.value(QStringLiteral("output")), &message, &error)) {
        io.err << error << "\n";
        return 1;
    }
    io.out << message << "\n";
    return 0;
}
