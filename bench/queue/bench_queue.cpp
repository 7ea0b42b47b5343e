// The card queue ("批量制卡") against liftcard-sim on a pseudo-terminal: owner cards with three
// elevators, each new card laid from the simulator's stack as soon as the last was lifted.
// Prints wall time / (line time + poll interval x cards). The line time is what the line itself
// needs for every exchange of the run (the looks at the reader, the glance at a new card's first
// area, the writes): the bytes in both directions at 10 bits a byte plus the device latency of
// every command answered. The poll interval is the wait the queue takes by design at each card.
// The limit is 1.10: the database work and the time between exchanges may add a tenth.
//
//     bench-queue [--cards 20] [--baud 9600] [--latency 20]

#include "BenchOwner.h"
#include "IssuerSim.h"
#include "SimCard.h"
#include "SizeOptions.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "registers/CardQueue.h"
#include "registers/IssueRecords.h"
#include "registers/OwnerRegister.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr double kLimit = 1.10;

// The owners 100, 101, ... and a stack of as many blank cards.
bool prepare(int cards, const QString& stack, QVector<int>& numbers, QString* error)
{
    if (!QDir().mkpath(stack)) {
        *error = QStringLiteral("无法建立卡叠文件夹 ") + stack;
        return false;
    }
    for (int i = 0; i < cards; ++i) {
        const Owner owner = benchOwner(100 + i, 3);
        if (OwnerRegister::SaveOwner(owner, SaveMode::Add, error) != OwnerRegister::SaveResult::Saved)
            return false;
        numbers << owner.number;
        const SimCard card = SimCard::blank({ 0xB0, 0x00, quint8(i >> 8), quint8(i) }, 1);
        if (!saveSimCard(QDir(stack).filePath(QStringLiteral("card%1.json").arg(i, 5, 10, QLatin1Char('0'))),
                card, error))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const SizeOptions sizes(parser, { { "cards", 20, 1 }, { "baud", 9600, 1 }, { "latency", 20 } });
    parser.process(app);
    const int cards = sizes.value("cards");
    const int baud = sizes.value("baud");
    const int latencyMs = sizes.value("latency");

    QTextStream out(stdout);
    QTextStream err(stderr);
    QTemporaryDir dir;
    QString error;
    QVector<int> numbers;
    const QString stack = dir.filePath(QStringLiteral("stack"));
    if (!Db::open(dir.filePath(QStringLiteral("CardDbase.db")), &error)
        || !prepare(cards, stack, numbers, &error)) {
        err << "无法准备测试数据：" << error << "\n";
        return 1;
    }
    IssuerSim sim(baud, latencyMs);
    const QString port = sim.start(QStringList { QStringLiteral("--stack"), stack });
    if (port.isEmpty())
        return 1;
    if (!saveSettings({ { QStringLiteral("ComPort"), port }, { QStringLiteral("xqno"), QStringLiteral("11") },
                          { QStringLiteral("卡密码类型"), QStringLiteral("0") } },
            &error)) {
        err << error << "\n";
        return 1;
    }

    CardQueue queue(numbers, CardQueue::Options(QStringLiteral("bench"), true));
    QEventLoop loop;
    QObject::connect(&queue, &CardQueue::finished, &loop, &QEventLoop::quit);
    // Each card lifted as soon as it is done; the simulator lays the next at once.
    QObject::connect(&queue, &CardQueue::ownerDone, &queue, [&] {
        sim.process().write("lift\n");
        sim.process().waitForBytesWritten(1000);
    });
    QObject::connect(&queue, &CardQueue::statusChanged, &queue, [&] {
        if (queue.state() != CardQueue::State::Paused)
            return;
        err << queue.instruction() << "\n";
        queue.stop();
    });
    sim.line = LineCount();
    QElapsedTimer timer;
    timer.start();
    queue.start();
    if (queue.state() != CardQueue::State::Finished)
        loop.exec();
    const double wall = timer.nsecsElapsed() / 1e9;

    QVector<IssueRecord> records;
    IssueRecords::all(records);
    if (queue.writtenCount() != cards || records.size() != cards) {
        err << "写卡数不对: " << queue.writtenCount() << "，发卡记录 " << records.size() << "\n";
        for (const QStringList& row : queue.summaryRows())
            err << row.join(QLatin1Char('\t')) << "\n";
        return 1;
    }
    const double line = sim.line.lineSeconds(baud, latencyMs);
    const double polling = cards * CardQueue::kPollIntervalMs / 1000.0;
    const double ratio = wall / (line + polling);
    out << "queue cards written: " << cards << " (three elevators each, " << baud << " baud, " << latencyMs
        << " ms latency)\n";
    out << "queue wall time s: " << QString::number(wall, 'f', 3) << "\n";
    out << "queue line time s: " << QString::number(line, 'f', 3) << "\n";
    out << "queue poll interval x cards s: " << QString::number(polling, 'f', 3) << "\n";
    out << "queue wall time / (line time + poll interval x cards): " << QString::number(ratio, 'f', 3)
        << " (limit " << QString::number(kLimit, 'f', 2) << ")\n";
    return ratio <= kLimit ? 0 : 1;
}
