// The card issuer commands: card read, card write-image, scan.

#include "cli/Commands.h"

#include "db/Database.h"
#include "db/Settings.h"
#include "db/TextColumns.h"
#include "issuer/CardTransactions.h"
#include "issuer/PortScan.h"

namespace {

bool isHexText(const QString& text)
{
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

// The options of the card issuer commands that say which settings to use.
void addSettingsOptions(QCommandLineParser& parser)
{
    addDatabaseOption(parser);
    for (const char* name : { "port", "key", "sectors", "user-check", "admin-check" })
        parser.addOption(QCommandLineOption(QLatin1String(name), QString(), QStringLiteral("VALUE")));
}

// Settings from --database (when given) or those of a new installation, then the options that
// override them: --port NAME, --key per-card|HEX12, --sectors A,B,C,D,E, --user-check N,
// --admin-check N. Returns false with *error.
bool settingsFrom(const QCommandLineParser& parser, LocalSettings& s, QString* error)
{
    const auto option = [&parser](const char* name) { return parser.value(QLatin1String(name)); };
    const QString port = option("port");
    const QString key = option("key");
    const QString sectors = option("sectors");
    const QString userCheck = option("user-check");
    const QString adminCheck = option("admin-check");
    s = defaultSettings();
    if (parser.isSet(QStringLiteral("database"))) {
        if (!Db::openExisting(databasePath(parser), error) || !LoadSettings(s, error))
            return false;
    }
    if (!port.isEmpty())
        s.port = port;
    if (s.port.trimmed().isEmpty()) {
        *error = QStringLiteral("请用 --port 指定读写器的串口");
        return false;
    }
    if (key == QLatin1String("per-card")) {
        s.sectorKeyType = 0;
    } else if (!key.isEmpty()) {
        if (key.size() != 12 || !isHexText(key)) {
            *error = QStringLiteral("--key 应为 per-card 或12位十六进制的固定密码: %1").arg(key);
            return false;
        }
        s.sectorKeyType = 1;
        s.sectorKey = key.toUpper();
    }
    if (!sectors.isEmpty()) {
        const QStringList list = sectors.split(QLatin1Char(','));
        bool numbers = list.size() == 5;
        for (int i = 0; i < 5 && numbers; ++i)
            numbers = Db::Text::read(list[i], s.sectors[size_t(i)]);
        if (!numbers) {
            *error = QStringLiteral("--sectors 应为逗号分隔的五个扇区号: %1").arg(sectors);
            return false;
        }
    }
    if (!Db::Text::read(userCheck, s.ownerCheckWord)) {
        *error = QStringLiteral("--user-check 应为数字: %1").arg(userCheck);
        return false;
    }
    if (!Db::Text::read(adminCheck, s.propertyCheckByte)) {
        *error = QStringLiteral("--admin-check 应为数字: %1").arg(adminCheck);
        return false;
    }
    return true;
}

const char kSettingsUsage[] = "[--database PATH] [--key per-card|HEX12] [--sectors A,B,C,D,E]";

} // namespace

// card read --port P: the port line, the result line and the fifteen blocks read.
int runCardRead(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addSettingsOptions(parser);
    if (!parseArgs(parser, args, io) || !parser.positionalArguments().isEmpty()) {
        io.err << "用法: liftcard-cli card read --port PORT " << kSettingsUsage << "\n";
        return 2;
    }
    LocalSettings settings;
    QString error;
    if (!settingsFrom(parser, settings, &error)) {
        io.err << error << "\n";
        return 1;
    }
    CardImage image;
    QStringList lines;
    ReadCard(settings, image, {}, &lines, &error);
    const bool read = image.result == CardResult::Success;
    QTextStream& report = read ? io.out : io.err; // a failed read's lines tell why it failed
    for (const QString& line : lines)
        report << line << "\n";
    report << ReadResultText(image.result) << "\n";
    if (!error.isEmpty())
        io.err << error << "\n";
    if (read) // a failed read has no blocks to show
        for (const QString& block : image.blocks)
            io.out << block << "\n";
    return read ? 0 : 1;
}

// card write-image --port P [--key-change]: fifteen block lines on stdin through the write
// transaction; prints its result text. The lines are checked before the port is opened.
int runCardWriteImage(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addSettingsOptions(parser);
    parser.addOption(QCommandLineOption(QStringLiteral("key-change")));
    if (!parseArgs(parser, args, io) || !parser.positionalArguments().isEmpty()) {
        io.err << "用法: liftcard-cli card write-image --port PORT [--key-change] " << kSettingsUsage
               << " [--user-check N] [--admin-check N]   (十五行块数据从标准输入读取)\n";
        return 2;
    }
    CardImage image;
    QString error;
    if (!readBlockLines(io.in, image, true, &error)) {
        io.err << error << "\n";
        return 2;
    }
    LocalSettings settings;
    if (!settingsFrom(parser, settings, &error)) {
        io.err << error << "\n";
        return 1;
    }
    const int result = WriteCard(settings, image, parser.isSet(QStringLiteral("key-change")), {}, &error);
    return finishCardCommand(cardWriteOutcome(result, error), io);
}

// scan [--port NAME]...: probes the named ports, or every serial port of the system.
int runScan(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(QStringLiteral("port"), QString(), QStringLiteral("NAME")));
    if (!parseArgs(parser, args, io) || !parser.positionalArguments().isEmpty()) {
        io.err << "用法: liftcard-cli scan [--port NAME]...\n";
        return 2;
    }
    const QStringList names = parser.values(QStringLiteral("port"));
    const PortScanResult result = names.isEmpty() ? scanPorts() : scanPorts(names);
    if (result.busy) {
        io.err << CardResultText(CardResult::Busy) << "\n";
        return 1;
    }
    if (result.ports.isEmpty()) {
        io.err << "未找到串口！\n";
        return 1;
    }
    io.out << "串口: " << result.ports.join(QLatin1Char(' ')) << "\n";
    if (result.found.isEmpty()) {
        io.err << "扫描完毕！未找到读写器\n";
        return 1;
    }
    io.out << "读写器: " << result.found << "\n";
    return 0;
}
