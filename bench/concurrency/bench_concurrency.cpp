// Several desks issuing owner cards for one controller at once, on one server database: each
// desk is a process of its own with its own simulated card issuer (liftcard-sim at 9600 baud
// with 20 ms device latency, a new blank card each time). First one desk issues --cards cards,
// then --processes desks issue --cards cards each at the same time. Prints the duplicate storage
// addresses of the controller and the issue records lost (both must be 0), and the wall time of
// the desks together / (the one desk's wall time × the number of desks): the desks work in
// parallel when it is at most 0.5.
//
// bench-concurrency --database postgresql://user@host:port/dbname [--processes 3] [--cards 100]
// The database must hold no owners yet; the benchmark adds its owners, one elevator and their
// cards to it.

#include "BenchOwner.h"
#include "IssuerSim.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "registers/ElevatorRegister.h"
#include "registers/IssueRecords.h"
#include "registers/OwnerCardIssue.h"
#include "registers/OwnerRegister.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>
#include <vector>

namespace {

constexpr int kBaud = 9600;
constexpr int kLatencyMs = 20;
constexpr int kElevator = 1;

Owner owner(int number)
{
    Owner o = benchOwner(number, 1);
    o.elevators[0].name = QStringLiteral("一号梯");
    o.elevators[0].roomNumber = QString::number(number);
    return o;
}

// One desk: issues the cards of owners first .. first + count - 1 through a simulator of its own.
int desk(const QString& database, int first, int count)
{
    QTextStream err(stderr);
    QTemporaryDir dir;
    QString error;
    if (!Db::openExisting(database, &error)) {
        err << error << "\n";
        return 1;
    }
    IssuerSim sim(kBaud, kLatencyMs);
    const QString port = sim.start(dir.filePath(QStringLiteral("card.json")));
    if (port.isEmpty())
        return 1;
    for (int n = first; n < first + count; ++n) {
        sim.process().write(
            QStringLiteral("place %1\n").arg(dir.filePath(QStringLiteral("card%1.json").arg(n))).toUtf8());
        if (!sim.process().waitForReadyRead(10000)) {
            err << "liftcard-sim 没有放卡\n";
            return 1;
        }
        sim.process().readAll();
        Owner o;
        if (!OwnerRegister::LoadOwner(n, o, &error)) {
            err << error << "\n";
            return 1;
        }
        const CardRoadOutcome outcome
            = MakeOwnerCard(o, QStringLiteral("desk%1").arg(first), true, {}, {}, port);
        if (!outcome.written() || outcome.afterFailed) {
            err << "用户" << n << "：" << outcome.message << "\n";
            return 1;
        }
    }
    return 0;
}

// Runs the desks at once, desk k issuing the cards of owners first + k × count onwards; their
// wall time in seconds, or -1 when one failed.
double runDesks(const QString& database, int desks, int first, int count)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    QElapsedTimer timer;
    timer.start();
    for (int k = 0; k < desks; ++k) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--desk"), QStringLiteral("--database"), database, QStringLiteral("--first"),
                QString::number(first + k * count), QStringLiteral("--cards"), QString::number(count) });
        processes.push_back(std::move(p));
    }
    bool ok = true;
    for (auto& p : processes)
        ok = p->waitForFinished(-1) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0 && ok;
    return ok ? timer.nsecsElapsed() / 1e9 : -1;
}

bool prepare(int owners, QString* error)
{
    QVector<qint64> keys = OwnerRegister::allKeys(nullptr, error);
    if (!error->isEmpty())
        return false;
    if (!keys.isEmpty()) {
        *error = QStringLiteral("数据库中已有用户，请给一个没有用户的数据库");
        return false;
    }
    Elevator e = ElevatorRegister::newElevator(error);
    e.number = kElevator;
    e.name = QStringLiteral("一号梯");
    if (!ElevatorRegister::addElevator(e, error)
        || !saveSettings({ { QStringLiteral("xqno"), QStringLiteral("11") },
                             { QStringLiteral("卡密码类型"), QStringLiteral("0") } },
            error))
        return false;
    for (int n = 1; n <= owners; ++n)
        if (OwnerRegister::SaveOwner(owner(n), SaveMode::Add, error) != OwnerRegister::SaveResult::Saved)
            return false;
    return true;
}

// The controller's storage addresses handed out twice.
int duplicateAddresses()
{
    QSqlQuery q(Db::connection());
    q.prepare(QStringLiteral("SELECT \"存储地址\" FROM \"用户发卡\" WHERE \"控制器号\" = ?"));
    q.addBindValue(QString::number(kElevator));
    q.exec();
    QSet<QString> seen;
    int duplicates = 0;
    while (q.next()) {
        const QString address = q.value(0).toString();
        duplicates += seen.contains(address) ? 1 : 0;
        seen.insert(address);
    }
    return duplicates;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    const QCommandLineOption database(
        QStringLiteral("database"), QStringLiteral("PostgreSQL URL"), QStringLiteral("URL"));
    const QCommandLineOption processes(QStringLiteral("processes"), QStringLiteral("desks at once"),
        QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption cards(QStringLiteral("cards"), QStringLiteral("cards per desk"),
        QStringLiteral("N"), QStringLiteral("100"));
    const QCommandLineOption deskOption(QStringLiteral("desk"), QStringLiteral("run as one desk"));
    const QCommandLineOption first(
        QStringLiteral("first"), QStringLiteral("the desk's first owner"), QStringLiteral("N"));
    parser.addOptions({ database, processes, cards, deskOption, first });
    parser.process(app);
    const QString url = parser.value(database);
    const int desks = parser.value(processes).toInt();
    const int count = parser.value(cards).toInt();
    if (parser.isSet(deskOption))
        return desk(url, parser.value(first).toInt(), count);
    if (!Db::isServerLocation(url) || desks < 1 || count < 1) {
        err << "用法: bench-concurrency --database postgresql://用户@主机:端口/数据库 [--processes N] "
               "[--cards N]\n";
        return 2;
    }
    QString error;
    if (!Db::open(url, &error) || !prepare(count * (desks + 1), &error)) {
        err << "无法准备数据库：" << error << "\n";
        return 1;
    }
    Db::close();
    const double one = runDesks(url, 1, 1, count);
    const double together = one < 0 ? -1 : runDesks(url, desks, count + 1, count);
    if (together < 0) {
        err << "发卡失败\n";
        return 1;
    }
    if (!Db::openExisting(url, &error)) {
        err << error << "\n";
        return 1;
    }
    QVector<IssueRecord> records;
    IssueRecords::all(records, &error);
    const int issued = count * (desks + 1);
    out << "desks: " << desks << ", cards per desk: " << count << "\n";
    out << "duplicate storage addresses: " << duplicateAddresses() << "\n";
    out << "lost issue records: " << issued - int(records.size()) << "\n";
    out << "one desk: " << QString::number(one, 'f', 2) << " s, " << desks
        << " desks at once: " << QString::number(together, 'f', 2) << " s\n";
    out << "desks together / (one desk x " << desks
        << "): " << QString::number(together / (one * desks), 'f', 3) << "\n";
    return 0;
}
