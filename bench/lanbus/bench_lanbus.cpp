// LAN bus exchanges against liftcard-sim lanbus on loopback. Figures:
// - the mean round trip of a floor-open command through the link divided by the mean round
//   trip of a plain TCP ping-pong of the same sizes (18 bytes out, 9 back) on the same loopback
//   in the same run, between this program and an echo process that does nothing else (limit 3).
//   The two run in alternating batches so that both see the same load of the machine;
// - the same command to a loopback port where nothing listens: its time to "no reply" divided
//   by 1.5 s (limit 1).

#include "SimProcess.h"
#include "lanbus/LanBusLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>

#include <sched.h>

namespace {

constexpr int kCommands = 1000;
constexpr int kBatch = 50;
constexpr int kWarmUp = 20;
constexpr int kRequestSize = 18;
constexpr int kReplySize = 9;

// Reads exactly n bytes, blocking; false when the peer goes away.
bool readExactly(QTcpSocket& socket, int n)
{
    while (socket.bytesAvailable() < n)
        if (!socket.waitForReadyRead(5000))
            return false;
    socket.read(n);
    return true;
}

// Keeps this program and the processes it starts on the processor it runs on. Where the peers
// of an exchange land on different processors of a virtual machine, each wake-up costs tens of
// microseconds more, and which of the two figures that hits changes from run to run; on one
// processor both pay the same.
void stayOnThisProcessor()
{
    const int cpu = sched_getcpu();
    if (cpu < 0)
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof(one), &one);
}

// The echo peer: answers every 18 bytes with 9, blocking, and nothing else. It runs in a
// process of its own, as the simulator does, so that both figures pay the same wake-ups
// between processes (on a virtual machine they cost more than the work measured).
int runEcho()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    QTextStream(stdout) << server.serverPort() << Qt::endl;
    if (!server.waitForNewConnection(10000))
        return 1;
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    peer->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const QByteArray reply(kReplySize, '\x07');
    while (readExactly(*peer, kRequestSize)) {
        peer->write(reply);
        peer->flush();
    }
    return 0;
}

// The blocking client of the echo peer.
class PlainPingPong {
public:
    bool start()
    {
        m_echo.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--echo") });
        if (!m_echo.waitForStarted(10000) || !m_echo.waitForReadyRead(10000))
            return false;
        m_client.connectToHost(
            QHostAddress::LocalHost, QString::fromUtf8(m_echo.readLine()).trimmed().toUShort());
        if (!m_client.waitForConnected(5000))
            return false;
        m_client.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return true;
    }
    ~PlainPingPong()
    {
        m_client.close();
        m_echo.waitForFinished(5000);
    }
    bool once()
    {
        m_client.write(QByteArray(kRequestSize, '\x55'));
        m_client.flush();
        return readExactly(m_client, kReplySize);
    }

private:
    QProcess m_echo;
    QTcpSocket m_client;
};

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == QLatin1String("--echo"))
        return runEcho();
    QTextStream out(stdout);
    QTextStream err(stderr);
    stayOnThisProcessor();

    QProcess sim;
    sim.setStandardErrorFile(QProcess::nullDevice());
    const QString address = startSim(
        sim, { QStringLiteral("lanbus"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0") });
    if (address.isEmpty()) {
        err << "liftcard-sim lanbus did not start\n";
        return 1;
    }
    LanBusLink link;
    link.setAddress(address);
    const QByteArray frame = LanFrame::floorOpen(1, 2, LanFrame::floorBitmap({ 1, 9 }));
    PlainPingPong plain;
    if (!plain.start()) {
        err << "the echo peer did not start\n";
        return 1;
    }

    int answered = 0;
    for (int i = 0; i < kWarmUp; ++i) {
        link.exchange(frame);
        plain.once();
    }
    qint64 linkNs = 0;
    qint64 plainNs = 0;
    QElapsedTimer timer;
    for (int done = 0; done < kCommands; done += kBatch) {
        timer.start();
        for (int i = 0; i < kBatch; ++i)
            answered += link.exchange(frame).acceptedBy(2);
        linkNs += timer.nsecsElapsed();
        timer.start();
        for (int i = 0; i < kBatch; ++i)
            plain.once();
        plainNs += timer.nsecsElapsed();
    }
    sim.kill();
    sim.waitForFinished(5000);
    if (answered != kCommands) {
        err << "only " << answered << " of " << kCommands << " commands were answered\n";
        return 1;
    }

    LanBusLink nowhere;
    nowhere.setAddress(QStringLiteral("127.0.0.1:%1").arg(closedPort()));
    timer.start();
    const bool noReply = nowhere.exchange(frame).status == LanFrame::Reply::NoReply;
    const double noListenerSeconds = timer.nsecsElapsed() / 1e9;

    err << QStringLiteral("floor-open round trip %1 us, plain TCP round trip %2 us\n")
               .arg(linkNs / 1e3 / kCommands, 0, 'f', 1)
               .arg(plainNs / 1e3 / kCommands, 0, 'f', 1);
    out << "round trip / plain TCP round trip (limit 3): "
        << QString::number(double(linkNs) / plainNs, 'f', 2) << "\n";
    out << "no listener to no reply / 1.5 s (limit 1): " << QString::number(noListenerSeconds / 1.5, 'f', 3)
        << "\n";
    return noReply ? 0 : 1;
}
