#include "cli/Commands.h"

#include "db/Database.h"

#include <QFileInfo>

bool parseArgs(QCommandLineParser& parser, const QStringList& args, CliStreams& io)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // QCommandLineParser expects the program name first.
    if (parser.parse(QStringList { QStringLiteral("liftcard-cli") } + args))
        return true;
    io.err << parser.errorText() << "\n";
    return false;
}

void addDatabaseOption(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(QStringLiteral("database"), QStringLiteral("数据库文件"),
        QStringLiteral("PATH"), QStringLiteral("CardDbase.db")));
}

QString databasePath(const QCommandLineParser& parser)
{
    return parser.value(QStringLiteral("database"));
}

void addPortOption(QCommandLineParser& parser)
{
    parser.addOption(
        QCommandLineOption(QStringLiteral("port"), QStringLiteral("读写器串口"), QStringLiteral("NAME")));
}

QString portOption(const QCommandLineParser& parser)
{
    return parser.value(QStringLiteral("port"));
}

bool openExistingDatabase(const QString& path, CliStreams& io)
{
    if (!QFileInfo(path).isFile()) {
        io.err << "数据库文件不存在：" << path << "\n";
        return false;
    }
    QString error;
    if (Db::open(path, &error))
        return true;
    io.err << error << "\n";
    return false;
}

QString takeOption(QStringList& args, const QString& name, const QString& fallback, bool* missingValue)
{
    if (missingValue)
        *missingValue = false;
    const int i = args.indexOf(name);
    if (i < 0)
        return fallback;
    if (i + 1 >= args.size()) {
        args.removeAt(i);
        if (missingValue)
            *missingValue = true;
        return fallback;
    }
    const QString value = args.at(i + 1);
    args.remove(i, 2);
    return value;
}

QString takeDatabasePath(QStringList& args)
{
    return takeOption(args, QStringLiteral("--database"), QStringLiteral("CardDbase.db"));
}

static void printUsage(QTextStream& s)
{
    s << "用法: liftcard-cli COMMAND ...\n"
         "  db init|upgrade|info [--database PATH]\n"
         "  account add NAME --admin|--operator [--database PATH]   (密码从标准输入读取)\n"
         "  card image KIND [--input FILE]\n"
         "  card make KIND [--input FILE] [--port PORT] [--key-change] [--yes] [--database PATH]   "
         "(制作设置卡)\n"
         "  card decode [--database PATH]                          (十五行块数据从标准输入读取)\n"
         "  card read --port PORT\n"
         "  card write-image --port PORT                            (十五行块数据从标准输入读取)\n"
         "  card read-records [--port PORT] [--save] [--format xlsx|tsv] [--output FILE] [--database PATH]\n"
         "  scan\n"
         "  settings get KEY | settings set KEY VALUE [--database PATH]\n"
         "  elevator add [--num N] --name NAME [--open S] [--press S] [--visitor S] [--basements B] [--top "
         "T]\n"
         "               [--public P] [--order LIST] [--database PATH]\n"
         "  elevator list [--database PATH]\n"
         "  blacklist add|remove ELEVATOR OWNER... [--port NAME] [--key-change] [--database PATH]\n"
         "  elevator card NUM [--clock] [--key-change] [--database PATH]   "
         "(用本地配置的串口制作电梯编号卡)\n"
         "  records list [--search 用户卡号|缴费日期|持卡人姓名 TEXT] [--database PATH]\n"
         "  records export [--format xlsx|tsv] [--output FILE] [--database PATH]\n"
         "  card issue owner NUM [--yes] [--key-change] [--port NAME] [--database PATH]   (--yes: "
         "已注销也发卡)\n"
         "  owner add|edit [--input FILE] [--database PATH]          (JSON从文件或标准输入读取)\n"
         "  owner show NUM | owner delete NUM [--database PATH]\n"
         "  owner list [--search 卡号|姓名|住址 TEXT] [--database PATH]\n"
         "  property add|edit [--input FILE] | show NUM | list [--search 卡号|姓名|所属部门 TEXT] | delete "
         "NUM\n"
         "  property cancel --cancelled N,N,... [--port NAME]       (制作物业注销卡并保存注销状态)\n"
         "  property passwords --input FILE [--port NAME]          ({\"PW\": [十个呼梯密码]}，保存后制卡)\n"
         "  card issue property NUM [--yes] [--port NAME] [--operator NAME] [--database PATH]\n"
         "  lan floor-action ELEVATOR FLOOR | lan floor-open ELEVATOR [FLOOR...]\n"
         "  lan control-state ELEVATOR [--public] [FLOOR...] | lan set-time ELEVATOR | lan clear-recharge "
         "ELEVATOR\n"
         "               [--address HOST[:PORT]] [--database PATH]   (局域总线远程命令)\n";
}

int runCli(const QStringList& args, CliStreams& io)
{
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
        if (second == QLatin1String("issue") && args.value(2) == QLatin1String("property"))
            return runCardIssueProperty(args.mid(3), io);
        if (second == QLatin1String("read-records"))
            return runCardReadRecords(args.mid(2), io);
        if (second == QLatin1String("issue") && args.value(2) == QLatin1String("owner"))
            return runCardIssueOwner(args.mid(3), io);
    }
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("help")) {
        printUsage(io.out);
        return 0;
    }
    io.err << "未知命令: " << args.join(QLatin1Char(' ')) << "\n";
    printUsage(io.err);
    return 2;
}
