// Card transactions against liftcard-sim on a pseudo-terminal at 9600 baud with 20 ms device
// latency. For writes and reads it prints wall time / line time, where line time is what the
// line itself needs: the bytes that crossed it in both directions at 10 bits a byte, plus the
// latency of every command that was answered. The limit is 1.10: time lost between commands
// shows up here.

#include "IssuerSim.h"
#include "issuer/CardTransactions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int kBaud = 9600;
constexpr int kLatencyMs = 20;
constexpr int kTransactions = 8;

CardImage ownerImage()
{
    CardImage image;
    image.blocks[0] = QStringLiteral("000B007B02FFFF0A2017103000FF7F");
    for (int k = 1; k <= 11; ++k)
        image.blocks[k] = QString(32, QLatin1Char('A' + k % 6));
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QTemporaryDir dir;
    IssuerSim sim(kBaud, kLatencyMs);
    LocalSettings settings;
    settings.port = sim.start(dir.filePath(QStringLiteral("card.json")));
    if (settings.port.isEmpty())
        return 1;
    settings.sectorKeyType = 0;
    settings.sectors = { 1, 2, 3, 4, 5 };
    settings.ownerCheckWord = 0;

    LineCount writeLine;
    LineCount readLine;

    int failures = 0;
    QElapsedTimer timer;
    qint64 writeNs = 0;
    qint64 readNs = 0;
    for (int i = 0; i < kTransactions; ++i) {
        sim.counting = &writeLine;
        timer.start();
        failures += WriteCard(settings, ownerImage(), true) != CardResult::Success;
        writeNs += timer.nsecsElapsed();

        sim.counting = &readLine;
        CardImage image;
        timer.start();
        ReadCard(settings, image);
        readNs += timer.nsecsElapsed();
        failures += image.result != CardResult::Success;
    }
    if (failures > 0) {
        err << failures << " 次读写失败\n";
        return 1;
    }
    out << "transactions: " << kTransactions << " writes, " << kTransactions << " reads\n";
    out << "write wall time / line time: " << QString::number(sim.wallOverLine(writeNs, writeLine), 'f', 3)
        << "\n";
    out << "read wall time / line time: " << QString::number(sim.wallOverLine(readNs, readLine), 'f', 3)
        << "\n";
    return 0;
}
