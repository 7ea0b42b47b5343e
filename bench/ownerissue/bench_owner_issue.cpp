// Issuing owner cards with three elevators against liftcard-sim on a pseudo-terminal at 9600
// baud with 20 ms device latency, a new blank card each time: the UID request, the storage
// addresses, the write and the issue record. Prints wall time / line time, where line time is
// what the line itself needs: the bytes that crossed it in both directions at 10 bits a byte,
// plus the latency of every command that was answered. The limit is 1.10: the database work
// and the time between the UID request and the write show up here. The figure is the median
// of the issues, so that a moment of a busy machine does not decide it.

#include "BenchOwner.h"
#include "IssuerSim.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "registers/IssueRecords.h"
#include "registers/OwnerCardIssue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

constexpr int kBaud = 9600;
constexpr int kLatencyMs = 20;
constexpr int kIssues = 9;

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QTemporaryDir dir;
    QString error;
    if (!Db::open(dir.filePath(QStringLiteral("CardDbase.db")), &error)) {
        err << error << "\n";
        return 1;
    }
    IssuerSim sim(kBaud, kLatencyMs);
    const QString port = sim.start(dir.filePath(QStringLiteral("card.json")));
    if (port.isEmpty())
        return 1;
    if (!saveSettings({ { QStringLiteral("ComPort"), port }, { QStringLiteral("xqno"), QStringLiteral("11") },
                          { QStringLiteral("卡密码类型"), QStringLiteral("0") } },
            &error)) {
        err << error << "\n";
        return 1;
    }

    std::vector<double> ratios;
    for (int i = 0; i < kIssues; ++i) {
        sim.process().write(
            QStringLiteral("place %1\n").arg(dir.filePath(QStringLiteral("card%1.json").arg(i))).toUtf8());
        if (!sim.process().waitForReadyRead(10000)) {
            err << "liftcard-sim 没有放卡\n";
            return 1;
        }
        sim.process().readAll();
        sim.line = LineCount();
        QElapsedTimer timer;
        timer.start();
        const CardRoadOutcome outcome
            = MakeOwnerCard(benchOwner(100 + i, 3), QStringLiteral("bench"), true, {});
        const qint64 wallNs = timer.nsecsElapsed();
        if (!outcome.written()) {
            err << outcome.message << "\n";
            return 1;
        }
        ratios.push_back(sim.wallOverLine(wallNs, sim.line));
    }
    QVector<IssueRecord> records;
    IssueRecords::all(records);
    if (records.size() != kIssues) {
        err << "发卡记录数不对: " << records.size() << "\n";
        return 1;
    }
    std::sort(ratios.begin(), ratios.end());
    out << "owner cards issued: " << kIssues << " (three elevators each, a new card each time)\n";
    out << "owner issue wall time / line time (median): " << QString::number(ratios[kIssues / 2], 'f', 3)
        << "\n";
    return 0;
}
