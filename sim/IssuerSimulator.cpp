// liftcard-sim issuer: a card issuer on a pseudo-terminal, driven by commands on stdin.

#include "PtyIssuerServer.h"
#include "SimCard.h"
#include "SimCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <unistd.h>

namespace {

struct Options {
    QString cardFile;
    bool noCard = false;
    QString uid;
    int kind = 1;
    QString link;
    int baud = 9600;
    int latencyMs = 0;
    ReplyFiller filler = ReplyFiller::Zero;
    QString stack; // a folder of card files laid one after another
    int stackDelayMs = 0;
};

bool parseFiller(const QString& text, ReplyFiller& filler)
{
    if (text == QLatin1String("zero"))
        filler = ReplyFiller::Zero;
    else if (text == QLatin1String("random"))
        filler = ReplyFiller::Random;
    else
        return false;
    return true;
}

bool parseNumber(const QString& text, int low, int high, int& value)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high)
        return false;
    value = v;
    return true;
}

bool parseOptions(QStringList args, Options& o, QString& error)
{
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--no-card")) {
            o.noCard = true;
            continue;
        }
        if (args.isEmpty()) {
            error = QStringLiteral("选项 %1 缺少参数").arg(option);
            return false;
        }
        const QString value = args.takeFirst();
        bool ok = true;
        if (option == QLatin1String("--card"))
            o.cardFile = value;
        else if (option == QLatin1String("--uid"))
            o.uid = value;
        else if (option == QLatin1String("--link"))
            o.link = value;
        else if (option == QLatin1String("--kind"))
            ok = parseNumber(value, 0, 255, o.kind);
        else if (option == QLatin1String("--baud"))
            ok = parseNumber(value, 1, 4000000, o.baud);
        else if (option == QLatin1String("--latency"))
            ok = parseNumber(value, 0, 60000, o.latencyMs);
        else if (option == QLatin1String("--filler"))
            ok = parseFiller(value, o.filler);
        else if (option == QLatin1String("--stack"))
            o.stack = value;
        else if (option == QLatin1String("--stack-delay"))
            ok = parseNumber(value, 0, 60000, o.stackDelayMs);
        else {
            error = QStringLiteral("未知选项 %1").arg(option);
            return false;
        }
        if (!ok) {
            error = QStringLiteral("选项 %1 的值“%2”无效").arg(option, value);
            return false;
        }
    }
    if (o.noCard && !o.cardFile.isEmpty()) {
        error = QStringLiteral("--card 与 --no-card 不能同时使用");
        return false;
    }
    if (!o.stack.isEmpty() && !QDir(o.stack).exists()) {
        error = QStringLiteral("卡叠文件夹 %1 不存在").arg(o.stack);
        return false;
    }
    return true;
}

bool parseFault(const QStringList& words, IssuerFault& fault, int& shortLength)
{
    static const struct {
        const char* name;
        IssuerFault fault;
    } kFaults[] = { { "silent", IssuerFault::Silent }, { "short", IssuerFault::Short },
        { "echo", IssuerFault::Echo }, { "status", IssuerFault::Status }, { "garbage", IssuerFault::Garbage },
        { "late", IssuerFault::Late } };
    for (const auto& f : kFaults) {
        if (words.value(1) != QLatin1String(f.name))
            continue;
        fault = f.fault;
        shortLength = 0;
        if (fault == IssuerFault::Short)
            return parseNumber(words.value(2), 0, 1000, shortLength);
        return words.size() <= 3;
    }
    return false;
}

// The card on the reader and the file it lives in; every change is saved at once.
class Reader {
public:
    Reader(IssuerModel& model, QTextStream& out, QTextStream& err)
        : m_model(model)
        , m_out(out)
        , m_err(err)
    {
        m_model.setCardChangedHandler([this](const SimCard& card) {
            QString error;
            if (!m_file.isEmpty() && !saveSimCard(m_file, card, &error))
                m_err << error << Qt::endl;
        });
    }

    bool place(const QString& file, const QString& uid, quint8 kind)
    {
        SimCard card;
        QString error;
        if (!openOrCreateSimCard(file, uid, kind, card, &error)) {
            m_err << error << Qt::endl;
            return false;
        }
        m_model.placeCard(card);
        m_file = file;
        return true;
    }

    void remove()
    {
        m_model.removeCard();
        m_file.clear();
    }

    // With a stack, a lifted card is followed by the stack's next card file (name order) after
    // the delay.
    void setStack(const QString& folder, int delayMs)
    {
        m_stack = folder;
        m_stackDelayMs = delayMs;
    }

    // Lays the stack's next card; false when the stack is used up.
    bool placeNextOfStack()
    {
        const QStringList files
            = QDir(m_stack).entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name);
        for (const QString& name : files) {
            if (name <= m_lastOfStack)
                continue;
            m_lastOfStack = name;
            const QString path = QDir(m_stack).filePath(name);
            if (place(path, QString(), 1))
                say(QStringLiteral("已放卡 %1").arg(path));
            return true;
        }
        say(QStringLiteral("卡叠已用完"));
        return false;
    }

    void lift()
    {
        remove();
        say(QStringLiteral("已取卡"));
        if (!m_stack.isEmpty())
            QTimer::singleShot(m_stackDelayMs, [this] { placeNextOfStack(); });
    }

    // One command line from stdin; false for quit.
    bool command(const QString& line)
    {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.value(0);
        if (verb.isEmpty())
            return true;
        if (verb == QLatin1String("quit"))
            return false;
        if (verb == QLatin1String("place") && words.size() == 2) {
            if (place(words[1], QString(), 1))
                say(QStringLiteral("已放卡 %1").arg(words[1]));
        } else if ((verb == QLatin1String("remove") || verb == QLatin1String("lift")) && words.size() == 1) {
            lift();
        } else if (verb == QLatin1String("fault")) {
            IssuerFault fault = IssuerFault::None;
            int shortLength = 0;
            if (parseFault(words, fault, shortLength)) {
                m_model.injectFault(fault, shortLength);
                say(QStringLiteral("下一条命令故障 %1").arg(words.mid(1).join(QLatin1Char(' '))));
            } else {
                m_err << "故障应为 silent、short N、echo、status、garbage 或 late" << Qt::endl;
            }
        } else {
            m_err << "未知命令: " << line << "（可用: place FILE, remove, fault KIND [N], quit）" << Qt::endl;
        }
        return true;
    }

private:
    void say(const QString& text) { m_out << text << Qt::endl; }

    IssuerModel& m_model;
    QTextStream& m_out;
    QTextStream& m_err;
    QString m_file;
    QString m_stack;
    int m_stackDelayMs = 0;
    QString m_lastOfStack; // the name of the stack's card laid last
};

} // namespace

int runIssuerSimulator(const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    Options options;
    QString error;
    if (!parseOptions(args, options, error)) {
        err << error
            << "\n用法: liftcard-sim issuer [--card FILE | --no-card] [--uid HEX8] [--kind N] "
               "[--link PATH] [--baud N] [--latency MS] [--filler zero|random] [--stack DIR [--stack-delay "
               "MS]]"
            << Qt::endl;
        return 2;
    }
    PtyIssuerServer server(options.baud, options.latencyMs);
    server.model().setFiller(options.filler);
    Reader reader(server.model(), out, err);
    reader.setStack(options.stack, options.stackDelayMs);
    if (!options.cardFile.isEmpty() && !reader.place(options.cardFile, options.uid, quint8(options.kind)))
        return 1;
    if (!server.start(&error)) {
        err << error << Qt::endl;
        return 1;
    }
    if (!options.link.isEmpty()) {
        QFile::remove(options.link); // an old link from an earlier run
        if (!QFile::link(server.terminalPath(), options.link)) {
            err << "无法建立链接 " << options.link << Qt::endl;
            return 1;
        }
    }
    out << server.terminalPath() << Qt::endl;
    // The stack's first card lies on the reader from the start unless another card or none was asked for.
    if (!options.stack.isEmpty() && options.cardFile.isEmpty() && !options.noCard)
        reader.placeNextOfStack();

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&] {
        char buffer[1024];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) { // stdin closed: keep serving until stopped
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, int(n));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (!reader.command(line)) {
                QCoreApplication::quit();
                return;
            }
        }
    });
    const int status = QCoreApplication::exec();
    if (!options.link.isEmpty())
        QFile::remove(options.link);
    return status;
}
