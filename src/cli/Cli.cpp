/*
 * Shared plumbing of the command-line tool and its top-level dispatch. runCli chooses a run*
 * handler by the first word, by the second word for `card`, and by the third for `card issue`,
 * then passes it only the words that follow. parseArgs, addDatabaseOption and addPortOption serve
 * the commands' QCommandLineParser objects, and parse errors come back in the tool's language. The
 * other helpers open the database, load local settings, read a record card, and read block lines
 * or a JSON object from stdin or a file. finishCardCommand turns a card-writing outcome into
 * messages and an exit code. Every helper reports its failures on io.err and returns false.
 */
#include "cli/Commands.h"

#include "db/Database.h"
#include "db/Settings.h"
#include "registers/RecordCardReading.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// Put first in every word list handed to the parser, which treats its first word as the program
// name; --version also prints it.
const QString kProgram = QStringLiteral("liftcard-cli");

// "-2" names a basement floor or a value; no option starts with a digit.
bool isNegativeNumber(const QString& word)
{
    // For example, "-2" and "-10" count as numbers here, while "-" (one character) and "--port" do
    // not.
    return word.size() > 1 && word.at(0) == QLatin1Char('-') && word.at(1).isDigit();
}

// A lone "-" is an ordinary word too.
bool isOption(const QString& word)
{
    // For example, "--port" and "-h" are options, but "-3" and "-" are not.
    return word.size() > 1 && word.startsWith(QLatin1Char('-')) && !isNegativeNumber(word);
}

// A stand-in for the word at index i that the parser cannot take for an option.
QString standIn(int i)
{
    // The word becomes the control character 0x01 followed by its decimal index, so index 3 gives
    // 0x01 then "3". parseArgs recovers the index with mid(1).toInt(), and the leading character
    // keeps the marker from ever starting with '-'.
    return QStringLiteral("\x01%1").arg(i);
}

// The parser's complaint in the tool's language.
QString parseErrorText(const QCommandLineParser& parser)
{
    // Unknown options are reported first. The names are joined with ", --", so each one is printed
    // with a double dash whatever dash it was typed with.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return QStringLiteral("未知选项: --") + unknown.join(QStringLiteral(", --"));
    // The parser's other complaints are recognised by their English wording; a message that fits
    // neither pattern is passed on unchanged.
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'\\.$"));
    static const QRegularExpression unexpected(QStringLiteral("^Unexpected value after '(.*)'\\.$"));
    const QString text = parser.errorText();
    QRegularExpressionMatch m = missing.match(text);
    if (m.hasMatch())
        return QStringLiteral("选项 %1 缺少参数值").arg(m.captured(1));
    m = unexpected.match(text);
    if (m.hasMatch())
        return QStringLiteral("选项 %1 不带参数值").arg(m.captured(1));
    return text;
}

// Returns true for the empty text because the loop has nothing to reject, so readBlockLines
// accepts an empty line as a block.
bool isHexText(const QString& text)
{
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

} // namespace

bool parseArgs(QCommandLineParser& parser, const QStringList& args, CliStreams& io)
{
    // In this mode "-database" is read as the long option "database" rather than as a cluster of
    // single letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // First pass over stand-ins: every word that is no option is replaced by its index, so the
    // parser tells the words it takes as option values from the positional ones, and "-2"
    // cannot pass for an option.
    QStringList first { kProgram };
    // Holds the index of the first "--" in args, or -1 while none has been seen. Every word after
    // it becomes a marker even when it starts with '-'. A later "--" is treated like any other
    // word.
    int separator = -1;
    for (int i = 0; i < args.size(); ++i) {
        if (separator < 0 && args.at(i) == QLatin1String("--")) {
            separator = i;
            continue;
        }
        first << (separator < 0 && isOption(args.at(i)) ? args.at(i) : standIn(i));
    }
    QStringList positional;
    // When this first parse fails, its error is the one reported at the end.
    if (parser.parse(first)) {
        // Second pass with the real words: options and their values, then the positional
        // words in their order behind "--".
        QList<int> positions;
        // Each positional marker carries the index of its word in args. Words the parser took as
        // option values do not appear here, so in the second pass they stay next to their options.
        for (const QString& word : parser.positionalArguments())
            positions << word.mid(1).toInt();
        // Example: args ["show", "--database", "x.db", "-2"] give a first list of program, marker
        // 0, "--database", marker 2, marker 3. The parser takes marker 2 as the database value and
        // returns positions [0, 3], so the second list is program, "--database", "x.db", "--",
        // "show", "-2".
        QStringList second { kProgram };
        for (int i = 0; i < args.size(); ++i)
            if (i != separator && !positions.contains(i))
                second << args.at(i);
        // The parser treats everything after "--" as positional, so "-2", and words after the
        // user's own "--", come back as positional arguments in their original order.
        second << QStringLiteral("--");
        for (const int i : positions)
            second << args.at(i);
        if (parser.parse(second))
            return true;
    }
    // Reached when either pass fails; the parser then holds the error of the pass that failed.
    io.err << parseErrorText(parser) << "\n";
    return false;
}

void addDatabaseOption(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(QStringLiteral("database"),
        QStringLiteral("数据库文件或 postgresql://用户@主机:端口/数据库（默认为 liftcard.ini 所指的数据库或 "
                       "CardDbase.db）"),
        QStringLiteral("PATH|URL")));
}

QString databasePath(const QCommandLineParser& parser)
{
    // An explicit --database wins even when its value is empty; only its absence falls back to
    // Db::configuredLocation.
    return parser.isSet(QStringLiteral("database")) ? parser.value(QStringLiteral("database"))
                                                    : Db::configuredLocation();
}

void addPortOption(QCommandLineParser& parser)
{
    parser.addOption(
        QCommandLineOption(QStringLiteral("port"), QStringLiteral("读写器串口"), QStringLiteral("NAME")));
}

QString portOption(const QCommandLineParser& parser)
{
    // Gives an empty text when --port was not given.
    return parser.value(QStringLiteral("port"));
}

bool openExistingDatabase(const QString& path, CliStreams& io)
{
    QString error;
    if (Db::openExisting(path, &error))
        return true;
    io.err << error << "\n";
    return false;
}

bool loadSettings(LocalSettings& settings, CliStreams& io)
{
    QString error;
    if (LoadSettings(settings, &error))
        return true;
    io.err << error << "\n";
    return false;
}

bool readRecordCard(const LocalSettings& settings, CliStreams& io, QByteArray* area, CardUid* uid)
{
    QString error;
    QStringList lines;
    // The progress lines ReadRecordCard collects are printed to stderr whether or not the read
    // succeeded.
    const int result = ReadRecordCard(settings, area, {}, &lines, &error, uid);
    for (const QString& line : lines)
        io.err << line << "\n";
    // A failed sector gets a fixed message and its error text is not printed. Any other result
    // prints the error text when there is one.
    if (result == CardResult::SectorFailed)
        io.err << "读卡失败\n";
    else if (!error.isEmpty())
        io.err << error << "\n";
    // Only Success counts as a read; every other result returns false.
    return result == CardResult::Success;
}

bool keyChangeWanted(bool asked, CliStreams& io, bool* changeKeys)
{
    LocalSettings settings;
    if (!loadSettings(settings, io))
        return false;
    *changeKeys = asked || settings.autoChangeCardKey;
    return true;
}

int finishCardCommand(const CardRoadOutcome& outcome, CliStreams& io)
{
    if (!outcome.written()) {
        if (!outcome.message.isEmpty())
            io.err << outcome.message << "\n";
        return CardNotWritten;
    }
    if (outcome.afterFailed) {
        // Whoever runs the command must know the card itself is good: only the records lag.
        io.err << "卡已写入，但以下内容未能保存：\n"
               << (outcome.afterError.isEmpty() ? QStringLiteral("（未给出原因）") : outcome.afterError)
               << "\n";
        // A positive journal entry means a card record was left unfinished. The printed command
        // lets the operator complete it after checking the card.
        if (outcome.journalEntry > 0)
            io.err << QStringLiteral(
                "制卡记录 %1 未完成，核对卡片后补记：liftcard-cli journal complete %1 --verify\n")
                          .arg(outcome.journalEntry);
        return CardWrittenNotSaved;
    }
    io.out << outcome.message << "\n";
    return CardSaved;
}

bool readBlockLines(QTextStream& in, CardImage& image, bool exactlyFifteen, QString* error)
{
    QString text = in.readAll();
    // Only one trailing newline is dropped, so "AB\n\n" keeps an empty last line. In the exact
    // mode that line counts toward the total.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1); // the end of the last line
    // Empty input gives no lines, instead of the single empty line that split would return.
    QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    // Windows line ends are accepted: the \r left behind by the split is removed.
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // In the loose mode trailing blank lines are dropped and each line is trimmed. In the exact
    // mode spaces are kept, so they fail the hex check.
    if (!exactlyFifteen)
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
    // Each line is checked before the count, so that the first fault named is the first line's.
    const int count = int(image.blocks.size());
    for (int i = 0; i < lines.size() && i < count; ++i) {
        const QString block = exactlyFifteen ? lines.at(i) : lines.at(i).trimmed();
        // For example, a 33-digit line or one containing "G" is refused with its 1-based line
        // number, while an empty line passes both tests and stores an empty block.
        if (block.size() > 32 || !isHexText(block)) {
            *error = QStringLiteral("第%1行不是块数据（至多32个十六进制数字）: %2").arg(i + 1).arg(block);
            return false;
        }
        // Blocks are stored in upper case. In the loose mode, fewer lines than count leave the
        // later blocks as the image already had them.
        image.blocks[size_t(i)] = block.toUpper();
    }
    // The exact mode needs exactly count lines; the loose mode refuses only too many.
    if (exactlyFifteen ? lines.size() != count : lines.size() > count) {
        *error = exactlyFifteen ? QStringLiteral("块数据应为十五行（实际%1行）").arg(lines.size())
                                : QStringLiteral("块数据多于十五行（共%1行）").arg(lines.size());
        return false;
    }
    return true;
}

bool readInputObject(const QString& path, CliStreams& io, QJsonObject& object)
{
    QByteArray json;
    // An empty path means stdin, which is read as text and re-encoded as UTF-8 for the JSON
    // parser.
    if (path.isEmpty()) {
        json = io.in.readAll().toUtf8();
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            io.err << "无法打开输入文件 " << path << ": " << file.errorString() << "\n";
            return false;
        }
        json = file.readAll();
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // A well-formed JSON array or number also fails here, but without a parse error, so only the
    // general message is printed.
    if (!doc.isObject()) {
        io.err << "输入不是一个JSON对象"
               << (parseError.error != QJsonParseError::NoError
                          ? QStringLiteral("：") + parseError.errorString()
                          : QString())
               << "\n";
        return false;
    }
    object = doc.object();
    return true;
}

// Printed to stdout for help, and to stderr after an unknown command.
static void printUsage(QTextStream& s)
{
    s << "用法: liftcard-cli COMMAND ...\n"
         "  db init|upgrade|info [--database PATH]\n"
         "  db backup [--output FILE] [--database PATH]             (默认备份到数据库旁的 backups 文件夹)\n"
         "  db restore FILE [--yes] [--database PATH]               (先检查文件并备份当前数据库)\n"
         "  account add NAME --admin|--operator [--database PATH]   (密码从标准输入读取)\n"
         "  card image KIND [--input FILE]\n"
         "  card make KIND [--input FILE] [--port PORT] [--key-change] [--yes] [--database PATH]   "
         "(制作设置卡)\n"
         "  card decode [--database PATH]                          (十五行块数据从标准输入读取)\n"
         "  card read --port PORT\n"
         "  card write-image --port PORT                            (十五行块数据从标准输入读取)\n"
         "  card read-records [--port PORT] [--save] [--format xlsx|tsv] [--output FILE] [--database PATH]\n"
         "  card check-ride --elevator NUM [--at \"yyyy-MM-dd HH:mm\"] [--image FILE | --port PORT] "
         "[--database PATH]   (验卡)\n"
         "  scan\n"
         "  settings get KEY | settings set KEY VALUE [--database PATH]\n"
         "  elevator add [--num N] --name NAME [--open S] [--press S] [--visitor S] [--basements B] [--top "
         "T]\n"
         "               [--public P] [--order LIST] [--database PATH]   (编号1到255，不能与已有电梯重复)\n"
         "  elevator list [--database PATH]\n"
         "  blacklist add|remove ELEVATOR OWNER... [--port NAME] [--key-change] [--database PATH]\n"
         "  elevator card NUM [--clock] [--key-change] [--port NAME] [--database PATH]   "
         "(制作电梯编号卡；默认用本地配置的串口)\n"
         "  records list [--search 用户卡号|缴费日期|持卡人姓名 TEXT] [--database PATH]\n"
         "  records export [--format xlsx|tsv] [--output FILE] [--database PATH]\n"
         "  rides import [--elevator N] [--port NAME] [--database PATH]   (读记录卡并保存乘梯记录)\n"
         "  rides list [--from D] [--to D] [--elevator N] [--owner N] [--operation OP] [--database PATH]\n"
         "  rides stats --by day|hour|elevator [--format text|tsv] [--from D] [--to D] ...\n"
         "  rides chart --by day|hour|elevator|idle --output FILE.png [--from D] [--to D] ...\n"
         "  card issue owner NUM [--yes] [--key-change] [--port NAME] [--database PATH]   (--yes: "
         "已注销也发卡)\n"
         "  card issue owners NUM... | --all-without-card [--yes|--no] [--key-change] [--port NAME] "
         "[--database "
         "PATH]\n"
         "               (批量制卡：逐张放卡，每写好一张取下换下一张；--yes 改写本小区其他用户的卡)\n"
         "  owner add|edit [--input FILE] [--database PATH]          (JSON从文件或标准输入读取)\n"
         "  owner show NUM | owner delete NUM [--database PATH]\n"
         "  owner list [--search 卡号|姓名|住址 TEXT] [--database PATH]\n"
         "  property add|edit [--input FILE] | show NUM | list [--search 卡号|姓名|所属部门 TEXT] | delete "
         "NUM\n"
         "  property cancel --cancelled N,N,... [--port NAME]       (制作物业注销卡并保存注销状态)\n"
         "  property passwords --input FILE [--port NAME]          ({\"PW\": [十个呼梯密码]}，保存后制卡)\n"
         "  card issue property NUM [--yes] [--port NAME] [--operator NAME] [--database PATH]\n"
         "  journal list [--all] | journal complete ID [--verify] [--port NAME] | journal drop ID "
         "[--database PATH]   (未完成的制卡)\n"
         "  lan floor-action ELEVATOR FLOOR | lan floor-open ELEVATOR [FLOOR...]\n"
         "  lan control-state ELEVATOR [--public] [FLOOR...] | lan set-time ELEVATOR | lan clear-recharge "
         "ELEVATOR\n"
         "               [--address HOST[:PORT]] [--database PATH]   (局域总线远程命令)\n";
}

int runCli(const QStringList& args, CliStreams& io)
{
    // Missing words read as empty texts, so an empty args list falls through to the
    // unknown-command message.
    const QString first = args.value(0);
    const QString second = args.value(1);
    if (first == QLatin1String("db"))
        return runDb(args.mid(1), io);
    if (first == QLatin1String("account"))
        return runAccount(args.mid(1), io);
    if (first == QLatin1String("settings"))
        return runSettings(args.mid(1), io);
    if (first == QLatin1String("elevator"))
        return runElevator(args.mid(1), io);
    if (first == QLatin1String("records"))
        return runRecords(args.mid(1), io);
    if (first == QLatin1String("owner"))
        return runOwner(args.mid(1), io);
    if (first == QLatin1String("property"))
        return runProperty(args.mid(1), io);
    if (first == QLatin1String("blacklist"))
        return runBlacklist(args.mid(1), io);
    if (first == QLatin1String("lan"))
        return runLan(args.mid(1), io);
    if (first == QLatin1String("rides"))
        return runRides(args.mid(1), io);
    if (first == QLatin1String("journal"))
        return runJournal(args.mid(1), io);
    if (first == QLatin1String("scan"))
        return runScan(args.mid(1), io);
    if (first == QLatin1String("card")) {
        if (second == QLatin1String("image"))
            return runCardImage(args.mid(2), io);
        if (second == QLatin1String("make"))
            return runCardMake(args.mid(2), io);
        if (second == QLatin1String("decode"))
            return runCardDecode(args.mid(2), io);
        if (second == QLatin1String("read"))
            return runCardRead(args.mid(2), io);
        if (second == QLatin1String("write-image"))
            return runCardWriteImage(args.mid(2), io);
        // An unmatched card subcommand, such as "card issue" alone, falls out of this block to the
        // unknown-command exit.
        if (second == QLatin1String("issue") && args.value(2) == QLatin1String("property"))
            return runCardIssueProperty(args.mid(3), io);
        if (second == QLatin1String("read-records"))
            return runCardReadRecords(args.mid(2), io);
        if (second == QLatin1String("check-ride"))
            return runCardCheckRide(args.mid(2), io);
        if (second == QLatin1String("issue") && args.value(2) == QLatin1String("owner"))
            return runCardIssueOwner(args.mid(3), io);
        if (second == QLatin1String("issue") && args.value(2) == QLatin1String("owners"))
            return runCardIssueOwners(args.mid(3), io);
    }
    // --version answers only when it is the only word; with more words it is treated as an unknown
    // command.
    if (first == QLatin1String("--version") && args.size() == 1) {
        io.out << kProgram << " " << LIFTCARD_VERSION << "\n";
        return 0;
    }
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("help")) {
        printUsage(io.out);
        return 0;
    }
    // Exit code 2 marks a usage error, as the commands here return for bad arguments. The whole
    // command line is echoed before the usage text.
    io.err << "未知命令: " << args.join(QLatin1Char(' ')) << "\n";
    printUsage(io.err);
    return 2;
}
