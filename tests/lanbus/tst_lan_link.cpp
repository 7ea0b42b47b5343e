// The LAN bus link against the network module simulator on loopback: replies, faults, a link
// that is down or lost, two callers on two threads, and the server link's requests.

#include "LanbusServer.h"
#include "lanbus/LanBusLink.h"
#include "lanbus/ServerLink.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// A short reply bound keeps the tests of missing replies quick.
constexpr int kBoundMs = 1000;

QString hexOf(const QByteArray& bytes)
{
    return LanbusModel::hex(bytes);
}

// A loopback port where nothing listens.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

QByteArray serverMessage(char kind, quint8 floor, int size = 35)
{
    QByteArray m(35, '0');
    m[33] = kind;
    m[34] = char(floor);
    return m.left(size);
}

} // namespace

class TestLanLink : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_server.reset(new LanbusServer);
        QVERIFY(m_server->listen(QStringLiteral("127.0.0.1"), 0));
        m_link.reset(new LanBusLink(kBoundMs));
        QVERIFY(m_link->setAddress(m_server->address()));
    }

    void cleanup()
    {
        m_link.reset();
        m_server.reset();
    }

    void acceptedReplyCarriesTheController()
    {
        const QByteArray frame = LanFrame::clearRecharge(1, 9);
        const LanFrame::Reply reply = m_link->exchange(frame);
        QVERIFY(reply.acceptedBy(9));
        QCOMPARE(m_server->takeLog(),
            QStringList({ hexOf(frame), QStringLiteral("-> AA 07 57 01 00 09 00 98 CC") }));
    }

    void faults_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("shortLength");
        QTest::addColumn<int>("status");
        QTest::addRow("refused") << int(LanbusFault::Refuse) << 0 << int(LanFrame::Reply::Refused);
        QTest::addRow("silent") << int(LanbusFault::Silent) << 0 << int(LanFrame::Reply::NoReply);
        QTest::addRow("5 bytes") << int(LanbusFault::Short) << 5 << int(LanFrame::Reply::NoReply);
        QTest::addRow("6 bytes, no status") << int(LanbusFault::Short) << 6 << int(LanFrame::Reply::NoReply);
        QTest::addRow("7 bytes") << int(LanbusFault::Short) << 7 << int(LanFrame::Reply::Accepted);
    }
    void faults()
    {
        QFETCH(int, fault);
        QFETCH(int, shortLength);
        QFETCH(int, status);
        m_server->model().injectFault(LanbusFault(fault), shortLength);
        QCOMPARE(int(m_link->exchange(LanFrame::floorAction(1, 2, 3)).status), status);
        // The next command is answered as usual; nothing of the fault is left over.
        QVERIFY(m_link->exchange(LanFrame::floorAction(1, 2, 4)).acceptedBy(2));
    }

    void linkDownAnswersNoReplyQuickly_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addRow("nothing listens") << QStringLiteral("127.0.0.1:%1").arg(closedPort());
        QTest::addRow("no address") << QString();
    }
    void linkDownAnswersNoReplyQuickly()
    {
        QFETCH(QString, address);
        LanBusLink link; // the real bounds
        link.setAddress(address);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(int(link.exchange(LanFrame::clearRecharge(1, 2)).status), int(LanFrame::Reply::NoReply));
        QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
    }

    void lostConnectionIsMadeAgain()
    {
        QVERIFY(m_link->exchange(LanFrame::clearRecharge(1, 2)).acceptedBy(2));
        m_server->dropConnections();
        QTest::qWait(100); // the link notices the loss
        QVERIFY(m_link->exchange(LanFrame::clearRecharge(1, 2)).acceptedBy(2));
    }

    // A caller on the window's thread and one on another thread: each request is answered
    // before the next goes out, and each gets its own reply.
    void twoCallersNeverInterleave()
    {
        LanbusServer slow({}, 15);
        QVERIFY(slow.listen(QStringLiteral("127.0.0.1"), 0));
        m_link->setAddress(slow.address());
        constexpr int kEach = 8;
        std::atomic<int> otherAccepted { 0 };
        std::unique_ptr<QThread> other(QThread::create([&] {
            for (int i = 0; i < kEach; ++i)
                otherAccepted += m_link->exchange(LanFrame::floorAction(1, 22, i)).acceptedBy(22);
        }));
        other->start();
        int mineAccepted = 0;
        for (int i = 0; i < kEach; ++i)
            mineAccepted += m_link->exchange(LanFrame::floorAction(1, 11, i)).acceptedBy(11);
        // The module runs on this thread: keep serving it until the other caller is done.
        QTRY_VERIFY_WITH_TIMEOUT(other->isFinished(), 20000);
        other->wait();
        QCOMPARE(mineAccepted, kEach);
        QCOMPARE(otherAccepted.load(), kEach);

        const QStringList log = slow.takeLog();
        QCOMPARE(log.size(), 4 * kEach);
        for (int i = 0; i < log.size(); i += 2) {
            QVERIFY2(!log.at(i).startsWith(QLatin1String("->")), qPrintable(log.join(QLatin1Char('\n'))));
            QVERIFY2(log.at(i + 1).startsWith(QLatin1String("->")), qPrintable(log.join(QLatin1Char('\n'))));
            // The reply names the controller of the request just before it (bytes 2 to 5).
            QCOMPARE(log.at(i + 1).mid(3 + 6, 12), log.at(i).mid(6, 12));
        }
    }

    // Requests of the server link become floor actions to controller 1; anything else is ignored.
    void serverLinkPassesRequestsOn()
    {
        QTcpServer remote;
        QVERIFY(remote.listen(QHostAddress::LocalHost, 0));
        ServerLink serverLink(*m_link);
        QSignalSpy sent(&serverLink, &ServerLink::floorActionSent);
        serverLink.setCommunityNumber(QStringLiteral("7"));
        QVERIFY(serverLink.start(QStringLiteral("127.0.0.1:%1").arg(remote.serverPort())));
        QVERIFY(remote.waitForNewConnection(5000));
        QTcpSocket* socket = remote.nextPendingConnection();

        auto say = [&](const QByteArray& message) {
            socket->write(message);
            socket->flush();
            QTest::qWait(100); // one message a read
        };
        say(serverMessage('S', 5, 34));
        say(serverMessage('X', 5));
        say(serverMessage('s', 5));
        say(serverMessage('S', 5));
        QTRY_COMPARE(sent.size(), 1);
        serverLink.setCommunityNumber(QString());
        say(serverMessage('S', 6)); // an empty field keeps the previous community
        serverLink.setCommunityNumber(QStringLiteral("8"));
        say(serverMessage('A', 0xFE)); // "A" keeps the previous community
        say(serverMessage('S', 3)); // "S" follows the field
        QTRY_COMPARE(sent.size(), 4);

        QStringList frames;
        for (const QString& line : m_server->takeLog())
            if (!line.startsWith(QLatin1String("->")))
                frames << line;
        QCOMPARE(frames,
            QStringList({ hexOf(LanFrame::floorAction(7, 1, 5)), hexOf(LanFrame::floorAction(7, 1, 6)),
                hexOf(LanFrame::floorAction(7, 1, 0xFE)), hexOf(LanFrame::floorAction(8, 1, 3)) }));
        QCOMPARE(sent.at(3), QVariantList({ 8, 3, true }));

        // Stopping while a floor action waits for its reply (closing the window) does not hang.
        m_server->model().injectFault(LanbusFault::Silent);
        QSignalSpy received(m_server.get(), &LanbusServer::logged);
        say(serverMessage('S', 4));
        QTRY_COMPARE(received.size(), 1);
        serverLink.stop();
        QVERIFY(!serverLink.isRunning());
        QCOMPARE(sent.size(), 4);
    }

private:
    std::unique_ptr<LanbusServer> m_server;
    std::unique_ptr<LanBusLink> m_link;
};

QTEST_GUILESS_MAIN(TestLanLink)
#include "tst_lan_link.moc"
