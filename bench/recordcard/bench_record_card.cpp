// Reading a full record card (sectors 3 to 96) from liftcard-sim on a pseudo-terminal at 9600
// baud with 20 ms device latency, then parsing its rides. Prints wall time / line time, line
// time being what the line itself needs (see LineCount.h), of the best of a few readings: time
// the program loses between commands shows in every reading, a busy machine only in some.
// The limit is 1.05.

#include "BestOf.h"
#include "IssuerSim.h"
#include "SimRecordCard.h"
#include "reading/UsageRecords.h"
#include "registers/RecordCardReading.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int kBaud = 9600;
constexpr int kLatencyMs = 20;
constexpr int kReadings = 3;
constexpr double kLimit = 1.05;

// Every record slot holds a ride.
QByteArray fullRecordArea()
{
    QByteArray area;
    for (int i = 0; i < UsageRecords::kRecordCount; ++i)
        area += simRideRecord(2017 + i % 12, 1 + i % 12, 1 + i % 28, i % 24, 1 + i % 59, 1 + i);
    return area;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QTemporaryDir dir;
    const QString cardFile = dir.filePath(QStringLiteral("records.json"));
    QString error;
    if (!saveSimCard(cardFile, simRecordCard({ 0x12, 0x34, 0x56, 0x78 }, fullRecordArea()), &error)) {
        err << error << "\n";
        return 1;
    }
    IssuerSim sim(kBaud, kLatencyMs);
    LocalSettings settings;
    settings.port = sim.start(cardFile);
    if (settings.port.isEmpty())
        return 1;

    int failures = 0;
    int rows = 0;
    const double best = bestOf(kReadings, [&] {
        sim.line = LineCount();
        QElapsedTimer timer;
        timer.start();
        QByteArray area;
        failures += ReadRecordCard(settings, &area) != CardResult::Success;
        rows += int(parseRecordArea(area).size());
        return sim.wallOverLine(timer.nsecsElapsed(), sim.line);
    });
    if (failures > 0 || rows != kReadings * UsageRecords::kRecordCount) {
        err << failures << " 次读卡失败, " << rows << " 条记录\n";
        return 1;
    }
    out << "record card readings: " << kReadings << " x 94 sectors\n";
    out << "record card wall time / line time: " << QString::number(best, 'f', 3) << "\n";
    out << "limit: " << QString::number(kLimit, 'f', 2) << (best <= kLimit ? " (met)" : " (exceeded)")
        << "\n";
    return best <= kLimit ? 0 : 1;
}
