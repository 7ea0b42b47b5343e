// liftcard-sim lanbus: the controllers' network module on TCP, driven by commands on stdin.

#include "LanbusServer.h"
#include "SimCommands.h"
#include "StdinLines.h"

#include "lanbus/LanBusAddress.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

// Defaults used when an option is absent. An empty controllers list makes the model answer every
// controller number.
struct Options {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 1039;
    QList<int> controllers;
    int latencyMs = 0;
};

const char kUsage[] = "用法: liftcard-sim lanbus [--listen HOST:PORT] [--controllers N,N,...] [--latency MS]";

// Appends each comma-separated number to controllers, skipping blank pieces: "1, 3,,7" adds 1, 3
// and 7. Any piece that is not a number or lies outside 0 to 255 fails, and so does text with no
// number at all.
bool parseControllers(const QString& text, QList<int>& controllers)
{
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = piece.trimmed().toInt(&ok);
        if (!ok || n < 0 || n > 255)
            return false;
        controllers.append(n);
    }
    return !controllers.isEmpty();
}

// Reads the arguments as option and value pairs, so every option needs a value after it. A
// repeated --listen or --latency overrides the earlier one, while --controllers adds to the list.
bool parseOptions(QStringList args, Options& o, QString& error)
{
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (args.isEmpty()) {
            error = QStringLiteral("选项 %1 缺少参数").arg(option);
            return false;
        }
        const QString value = args.takeFirst();
        bool ok = true;
        if (option == QLatin1String("--listen")) {
            NetAddress address;
            ok = parseNetAddress(value, o.port, &address, true) && !address.isEmpty();
            o.host = address.host;
            o.port = address.port;
        } else if (option == QLatin1String("--controllers")) {
            ok = parseControllers(value, o.controllers);
        } else if (option == QLatin1String("--latency")) {
            o.latencyMs = value.toInt(&ok);
            ok = ok && o.latencyMs >= 0 && o.latencyMs <= 60000;
        } else {
            error = QStringLiteral("未知选项 %1").arg(option);
            return false;
        }
        if (!ok) {
            error = QStringLiteral("选项 %1 的值“%2”无效").arg(option, value);
            return false;
        }
    }
    return true;
}

// One command line from stdin; false for quit.
bool command(const QString& line, LanbusServer& server, QTextStream& out, QTextStream& err)
{
    // Words are split on single spaces with empty ones dropped, so extra blanks do not matter and
    // a blank line does nothing.
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString verb = words.value(0);
    bool ok = true;
    if (verb.isEmpty())
        return true;
    if (verb == QLatin1String("quit"))
        return false;
    // The word count must match exactly, so "refuse 1" is reported as unknown. A fault applies to
    // the next well-formed request only.
    if (verb == QLatin1String("refuse") && words.size() == 1)
        server.model().injectFault(LanbusFault::Refuse);
    else if (verb == QLatin1String("silent") && words.size() == 1)
        server.model().injectFault(LanbusFault::Silent);
    else if (verb == QLatin1String("short") && words.size() == 2) {
        const int n = words.at(1).toInt(&ok);
        // n may be 0 to 9; nine bytes is the whole reply: AA, 07, code, two community bytes,
        // controller, status, checksum and CC.
        ok = ok && n >= 0 && n <= 9;
        if (ok)
            server.model().injectFault(LanbusFault::Short, n);
    } else if (verb == QLatin1String("drop") && words.size() == 1)
        server.dropConnections();
    else
        ok = false;
    if (ok)
        out << "已执行: " << line << Qt::endl;
    else
        err << "未知命令: " << line << "（可用: refuse, silent, short N, drop, quit）" << Qt::endl;
    // Unknown commands are reported but keep the simulator running; only quit returns false.
    return true;
}

} // namespace

int runLanbusSimulator(const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    Options options;
    QString error;
    // Bad options exit with status 2, a failed listen with status 1.
    if (!parseOptions(args, options, error)) {
        err << error << "\n" << kUsage << Qt::endl;
        return 2;
    }
    LanbusServer server(options.controllers, options.latencyMs);
    if (!server.listen(options.host, options.port, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    QObject::connect(
        &server, &LanbusServer::logged, &server, [&err](const QString& line) { err << line << Qt::endl; });
    // The listening address goes to stdout as the first line, so whoever starts the simulator with
    // port 0 learns the chosen port. Log lines go to stderr.
    out << server.address() << Qt::endl;

    // input has to outlive exec(), since its notifier reads stdin only while the event loop runs.
    StdinLines input([&](const QString& line) { return command(line, server, out, err); });
    return QCoreApplication::exec();
}
