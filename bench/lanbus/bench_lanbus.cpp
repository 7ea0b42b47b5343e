// LAN bus exchanges against liftcard-sim lanbus on loopback. Figures:
// - the mean round trip of a floor-open command through the link divided by the mean round
//   trip of a plain TCP ping-pong of the same sizes (18 bytes out, 9 back) on the same loopback
//   in the same run, between this program and an echo thread that does nothing else (limit 3).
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
#include <QThread>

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

// A thread answering every 18 bytes with 9, and the blocking client that talks to it.
class PlainPingPong {
public:
    PlainPingPong()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        m_server.moveToThread(nullptr);
        m_echo.reset(QThread::create([this] {
            m_server.moveToThread(QThread::currentThread());
            if (!m_server.waitForNewConnection(5000))
                return;
            std::unique_ptr<QTcpSocket> peer(m_server.nextPendingConnection());
            peer->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            const QByteArray reply(kReplySize, '\x07');
            while (readExactly(*peer, kRequestSize)) {
                peer->write(reply);
                peer->flush();
            }
        }));
        m_echo->start();
        m_client.connectToHost(QHostAddress::LocalHost, m_server.serverPort());
        m_client.waitForConnected(5000);
        m_client.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }
    ~PlainPingPong()
    {
        m_client.close();
        m_echo->wait();
    }
    bool once()
    {
        m_client.write(QByteArray(kRequestSize, '\x55'));
        m_client.flush();
        return readExactly(m_client, kReplySize);
    }

private:
    QTcpServer m_server;
    std::unique_ptr<QThread> m_echo;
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
    QTextStream out(stdout);
    QTextStream err(stderr);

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
