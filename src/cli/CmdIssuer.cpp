// The card issuer commands: card read, card write-image, scan.

#include "cli/Commands.h"

#include "db/Database.h"
#include "db/Settings.h"
#include "issuer/CardTransactions.h"
#include "issuer/PortScan.h"

#include <QFileInfo>

namespace {

// The settings of a new installation: fixed key FF FF FF FF FF FF, sectors 1 to 5.
LocalSettings defaultSettings()
{
    LocalSettings s;
    s.sectorKey = QStringLiteral("FFFFFFFFFFFF");
    s.sectorKeyMode = QStringLiteral("1");
    s.sectors = { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
        QStringLiteral("5") };
    s.ownerCheckWord = QStringLiteral("0");
    s.propertyCheckByte = QStringLiteral("0");
    return s;
}

bool isHexText(const QString& text)
{
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

// Settings from --database (when given) or the defaults, then the options that override them:
// --port NAME, --key per-card|HEX12, --sectors A,B,C,D,E, --user-check N, --admin-check N.
// Returns false with *error; the options are taken out of args.
bool takeSettings(QStringList& args, LocalSettings& s, QString* error)
{
    bool missing = false;
    const auto option = [&](const char* name) {
        bool m = false;
        const QString value = takeOption(args, QLatin1String(name), QString(), &m);
        missing = missing || m;
        return value;
    };
    const QString database = option("--database");
    const QString port = option("--port");
    const QString key = option("--key");
    const QString sectors = option("--sectors");
    const QString userCheck = option("--user-check");
    const QString adminCheck = option("--admin-check");
    if (missing) {
        *error = QStringLiteral("选项缺少参数值");
        return false;
    }
    s = defaultSettings();
    if (!database.isEmpty()) {
        if (!QFileInfo::exists(database)) {
            *error = QStringLiteral("数据库文件不存在: %1").arg(database);
            return false;
        }
        if (!Db::open(database, error) || !LoadSettings(s, error))
            return false;
    }
    if (!port.isEmpty())
        s.port = port;
    if (s.port.trimmed().isEmpty()) {
        *error = QStringLiteral("请用 --port 指定读写器的串口");
        return false;
    }
    if (key == QLatin1String("per-card")) {
        s.sectorKeyMode = QStringLiteral("0");
    } else if (!key.isEmpty()) {
        if (key.size() != 12 || !isHexText(key)) {
            *error = QStringLiteral("--key 应为 per-card 或12位十六进制的固定密码: %1").arg(key);
            return false;
        }
        s.sectorKeyMode = QStringLiteral("1");
        s.sectorKey = key.toUpper();
    }
    if (!sectors.isEmpty()) {
        const QStringList list = sectors.split(QLatin1Char(','));
        if (list.size() != 5) {
            *error = QStringLiteral("--sectors 应为逗号分隔的五个扇区号: %1").arg(sectors);
            return false;
        }
        for (int i = 0; i < 5; ++i)
            s.sectors[i] = list[i].trimmed();
    }
    if (!userCheck.isEmpty())
        s.ownerCheckWord = userCheck;
    if (!adminCheck.isEmpty())
        s.propertyCheckByte = adminCheck;
    return true;
}

bool takeFlag(QStringList& args, const QString& flag)
{
    return args.removeAll(flag) > 0;
}

bool noArgumentsLeft(const QStringList& args, CliStreams& io)
{
    if (args.isEmpty())
        return true;
    io.err << "未知参数: " << args.join(QLatin1Char(' ')) << "\n";
    return false;
}

// Fifteen block lines; lines missing at the end are empty blocks. A block longer than 32
// digits is accepted: the write keeps its first 16 bytes. Returns false with *error.
bool readBlockLines(QTextStream& in, CardImage& image, QString* error)
{
    QStringList lines = in.readAll().split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.size() > 15) {
        *error = QStringLiteral("块数据多于十五行（共%1行）").arg(lines.size());
        return false;
    }
    for (int i = 0; i < lines.size(); ++i) {
        const QString block = lines[i].trimmed();
        if (!isHexText(block)) {
            *error = QStringLiteral("第%1行不是十六进制块数据: %2").arg(i + 1).arg(block);
            return false;
        }
        image.blocks[i] = block.toUpper();
    }
    return true;
}

const char kSettingsUsage[] = "[--database PATH] [--key per-card|HEX12] [--sectors A,B,C,D,E]";

} // namespace

// card read --port P: the port line, the result line and the fifteen blocks read.
int runCardRead(const QStringList& arguments, CliStreams& io)
{
    QStringList args = arguments;
    LocalSettings settings;
    QString error;
    if (!takeSettings(args, settings, &error) || !noArgumentsLeft(args, io)) {
        if (!error.isEmpty())
            io.err << error << "\n";
        io.err << "用法: liftcard-cli card read --port PORT " << kSettingsUsage << "\n";
        return 2;
    }
    CardImage image;
    QStringList lines;
    ReadCard(settings, image, {}, &lines, &error);
    for (const QString& line : lines)
        io.out << line << "\n";
    io.out << ReadResultText(image.result) << "\n";
    if (!error.isEmpty())
        io.err << error << "\n";
    if (image.result == CardResult::Success) // a failed read has no blocks to show
        for (const QString& block : image.blocks)
            io.out << block << "\n";
    return image.result == CardResult::Success ? 0 : 1;
}

// card write-image --port P [--key-change]: fifteen block lines on stdin through the write
// transaction; prints its result text.
int runCardWriteImage(const QStringList& arguments, CliStreams& io)
{
    QStringList args = arguments;
    const bool keyChange = takeFlag(args, QStringLiteral("--key-change"));
    LocalSettings settings;
    QString error;
    if (!takeSettings(args, settings, &error) || !noArgumentsLeft(args, io)) {
        if (!error.isEmpty())
            io.err << error << "\n";
        io.err << "用法: liftcard-cli card write-image --port PORT [--key-change] " << kSettingsUsage
               << " [--user-check N] [--admin-check N]   (十五行块数据从标准输入读取)\n";
        return 2;
    }
    CardImage image;
    if (!readBlockLines(io.in, image, &error)) {
        io.err << error << "\n";
        return 2;
    }
    const int result = WriteCard(settings, image, keyChange, {}, &error);
    io.out << CardResultText(result) << "\n";
    if (!error.isEmpty())
        io.err << error << "\n";
    return result == CardResult::Success ? 0 : 1;
}

// scan [--port NAME]...: probes the named ports, or every serial port of the system.
int runScan(const QStringList& arguments, CliStreams& io)
{
    QStringList args = arguments;
    QStringList names;
    for (;;) {
        bool missing = false;
        const QString name = takeOption(args, QStringLiteral("--port"), QString(), &missing);
        if (missing) {
            io.err << "--port 缺少串口名\n";
            return 2;
        }
        if (name.isEmpty())
            break;
        names << name;
    }
    if (!noArgumentsLeft(args, io)) {
        io.err << "用法: liftcard-cli scan [--port NAME]...\n";
        return 2;
    }
    const PortScanResult result = names.isEmpty() ? Testallserial() : Testallserial(names);
    if (result.busy) {
        io.err << CardResultText(CardResult::Busy) << "\n";
        return 1;
    }
    if (result.ports.isEmpty()) {
        io.out << "未找到串口！\n";
        return 1;
    }
    io.out << "串口: " << result.ports.join(QLatin1Char(' ')) << "\n";
    if (result.found.isEmpty()) {
        io.out << "扫描完毕！\n";
        return 1;
    }
    io.out << "读写器: " << result.found << "\n";
    return 0;
}
