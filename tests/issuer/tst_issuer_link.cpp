// The card issuer frames byte for byte, the wait of each command (threshold and time bound)
// and the judging of replies, over a scripted port that answers from a queue.

#include "issuer/CardIssuerLink.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

namespace {

// What the scripted port saw and what it answers with; shared with the test after the link
// has taken the port.
struct Script {
    bool opens = true;
    bool babbles = false; // a byte arrives at every wait: the line never falls quiet
    bool acceptsSettings = true;
    bool open = false;
    QList<QByteArray> replies; // one per frame written; bytes land in the input at once
    QList<QByteArray> written;
    QList<QPair<qint64, int>> waits; // (count, timeoutMs) of every wait
    QByteArray input;
};

class ScriptedPort : public SerialPort {
public:
    explicit ScriptedPort(std::shared_ptr<Script> script)
        : m_s(std::move(script))
    {
    }
    bool open(const QString&) override { return m_s->open = m_s->opens; }
    bool setLineSettings() override { return m_s->acceptsSettings; }
    void clear() override { m_s->input.clear(); }
    qint64 write(const QByteArray& bytes) override
    {
        m_s->written << bytes;
        if (!m_s->replies.isEmpty())
            m_s->input += m_s->replies.takeFirst();
        return bytes.size();
    }
    bool waitForBytes(qint64 count, int timeoutMs) override
    {
        m_s->waits << qMakePair(count, timeoutMs);
        if (m_s->babbles) {
            QThread::msleep(1);
            m_s->input += char(0x5A);
        }
        return m_s->input.size() >= count;
    }
    qint64 bytesAvailable() override { return m_s->input.size(); }
    QByteArray read(qint64 maxBytes) override
    {
        const QByteArray bytes = m_s->input.left(int(maxBytes));
        m_s->input.remove(0, bytes.size());
        return bytes;
    }
    void close() override { m_s->open = false; }
    bool isOpen() const override { return m_s->open; }

private:
    std::shared_ptr<Script> m_s;
};

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A reply: EE, length, echo, status, then filler up to n bytes.
QByteArray reply(quint8 echo, quint8 status, int n)
{
    QByteArray bytes;
    bytes += char(0xEE);
    bytes += char(n - 2);
    bytes += char(echo);
    bytes += char(status);
    return bytes.leftJustified(n, char(0x5A), true);
}

// A reply in which only the echo and the status are set: every other byte is the device's own
// choice (here neither a start mark, a length, nor the sector asked for).
QByteArray devicesOwn(quint8 echo, int n)
{
    QByteArray bytes(n, char(0xA5));
    bytes[2] = char(echo);
    bytes[3] = 0;
    return bytes;
}

const CardKey kKeyA { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08 };
const CardKey kKeyB { 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18 };

SectorData sectorOf(quint8 first)
{
    SectorData d {};
    for (int i = 0; i < 48; ++i)
        d[i] = quint8(first + i);
    return d;
}

enum Command { Probe, Done, Request, LoadKey, ChangeKey, ReadSector, WriteSector };

// Runs one command on an open link and folds its outcome into one number.
int run(CardIssuerLink& link, Command command)
{
    switch (command) {
    case Probe:
        return link.ProbeComPort(QStringLiteral("p"));
    case Done:
        link.SendDoneSignal();
        return 0;
    case Request: {
        CardUid uid { 9, 9, 9, 9 };
        quint8 kind = 9;
        return link.RequestCard(uid, kind) ? 1 : 0;
    }
    case LoadKey:
        return link.LoadCardKey(kKeyA, kKeyB) ? 1 : 0;
    case ChangeKey:
        return link.ChangeCardKey(0x05);
    case ReadSector: {
        SectorData data {};
        return link.ReadSectorData(0x07, data) ? 1 : 0;
    }
    case WriteSector:
        return link.WriteSectorData(sectorOf(0x10), 0x07);
    }
    return -1;
}

QByteArray writeSectorFrame()
{
    QByteArray f = hex("EE 33 28 07");
    unsigned sum = 0x28 + 0x07;
    for (quint8 b : sectorOf(0x10)) {
        f += char(b);
        sum += b;
    }
    return f + char(sum & 0xFF) + char(0xDD);
}

} // namespace

class TestIssuerLink : public QObject {
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void requestCardOutputs();
    void readSectorData();
    void shortWriteReplyNeverJudgedByStaleBytes();
    void replyCutToReceiveBuffer();
    void drainEndsWithinTheLongestBound();
    void openFailures();
};

void TestIssuerLink::commands_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("answer"); // empty: the device stays silent
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("threshold"); // -1: no wait
    QTest::addColumn<int>("boundMs");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("drained"); // the reply missed its bound or answers another command

    const QByteArray probe = hex("EE 01 14 03 DD");
    QTest::addRow("probe answered") << int(Probe) << reply(0x14, 0, 9) << probe << 9 << 256 << 9 << false;
    QTest::addRow("probe silent") << int(Probe) << QByteArray() << probe << 9 << 256 << 0 << true;
    QTest::addRow("done signal") << int(Done) << QByteArray() << hex("EE 01 18 07 DD") << -1 << 0 << 0
                                 << false;

    const QByteArray request = hex("EE 01 23 00 DD");
    QTest::addRow("request ok") << int(Request) << reply(0x23, 0, 11) << request << 11 << 336 << 1 << false;
    QTest::addRow("request 10 bytes is no card")
        << int(Request) << reply(0x23, 0, 10) << request << 11 << 336 << 0 << true;
    QTest::addRow("request status") << int(Request) << reply(0x23, 1, 11) << request << 11 << 336 << 0
                                    << false;
    QTest::addRow("request echo") << int(Request) << reply(0x24, 0, 11) << request << 11 << 336 << 0 << true;
    QTest::addRow("request, other bytes the device's own")
        << int(Request) << devicesOwn(0x23, 11) << request << 11 << 336 << 1 << false;

    const QByteArray load = hex("EE 11 24 0102030405060708 1112131415161718 0F DD");
    QTest::addRow("load key ok") << int(LoadKey) << reply(0x24, 0, 6) << load << 6 << 336 << 1 << false;
    QTest::addRow("load key status") << int(LoadKey) << reply(0x24, 2, 6) << load << 6 << 336 << 0 << false;
    QTest::addRow("load key, other bytes the device's own")
        << int(LoadKey) << devicesOwn(0x24, 6) << load << 6 << 336 << 1 << false;

    const QByteArray change = hex("EE 02 26 05 2B DD");
    QTest::addRow("change key ok") << int(ChangeKey) << reply(0x26, 0, 11) << change << 11 << 336 << 0
                                   << false;
    QTest::addRow("change key 6 bytes ok")
        << int(ChangeKey) << reply(0x26, 0, 6) << change << 11 << 336 << 0 << true;
    QTest::addRow("change key refused")
        << int(ChangeKey) << reply(0x26, 4, 11) << change << 11 << 336 << 4 << false;
    QTest::addRow("change key echo") << int(ChangeKey) << reply(0x27, 0, 11) << change << 11 << 336 << 255
                                     << true;
    QTest::addRow("change key, other bytes the device's own")
        << int(ChangeKey) << devicesOwn(0x26, 11) << change << 11 << 336 << 0 << false;
    // No reply, or too little of one, is no proof of a changed key.
    QTest::addRow("change key silent")
        << int(ChangeKey) << QByteArray() << change << 11 << 336 << 255 << true;
    QTest::addRow("change key 5 bytes")
        << int(ChangeKey) << reply(0x26, 0, 5) << change << 11 << 336 << 255 << true;

    const QByteArray read = hex("EE 02 27 07 0F DD");
    QTest::addRow("read ok") << int(ReadSector) << reply(0x27, 0, 53) << read << 53 << 736 << 1 << false;
    QTest::addRow("read 52 bytes") << int(ReadSector) << reply(0x27, 0, 52) << read << 53 << 736 << 0 << true;
    QTest::addRow("read status") << int(ReadSector) << reply(0x27, 2, 53) << read << 53 << 736 << 0 << false;
    QTest::addRow("read, byte 4 and the rest the device's own")
        << int(ReadSector) << devicesOwn(0x27, 53) << read << 53 << 736 << 1 << false;

    const QByteArray write = writeSectorFrame();
    QTest::addRow("write ok") << int(WriteSector) << reply(0x28, 0, 6) << write << 6 << 576 << 1 << false;
    QTest::addRow("write status") << int(WriteSector) << reply(0x28, 2, 6) << write << 6 << 576 << 0 << false;
    QTest::addRow("write echo") << int(WriteSector) << reply(0x27, 0, 6) << write << 6 << 576 << 0 << true;
    QTest::addRow("write, bytes after the status the device's own")
        << int(WriteSector) << devicesOwn(0x28, 6) << write << 6 << 576 << 1 << false;
    QTest::addRow("write silent") << int(WriteSector) << QByteArray() << write << 6 << 576 << 101 << true;
    QTest::addRow("write 5 bytes status 01")
        << int(WriteSector) << reply(0x28, 1, 5) << write << 6 << 576 << 0 << true;
}

void TestIssuerLink::commands()
{
    QFETCH(int, command);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, frame);
    QFETCH(int, threshold);
    QFETCH(int, boundMs);
    QFETCH(int, result);
    QFETCH(bool, drained);

    auto script = std::make_shared<Script>();
    script->input = hex("EE 09 23 00"); // left over from an earlier exchange
    script->replies << answer;
    CardIssuerLink link(std::make_unique<ScriptedPort>(script));
    if (command != Probe)
        QCOMPARE(link.OpenComPort(QStringLiteral("p")), 0);
    QCOMPARE(run(link, Command(command)), result);
    QCOMPARE(script->written.value(0).toHex(' '), frame.toHex(' '));
    QCOMPARE(script->written.size(), 1);
    if (threshold < 0) {
        QVERIFY(script->waits.isEmpty());
    } else {
        QCOMPARE(script->waits.size(), drained ? 2 : 1);
        QCOMPARE(script->waits[0].first, qint64(threshold));
        QCOMPARE(script->waits[0].second, boundMs);
        if (drained) // for one byte more, until the line has been quiet a while
            QCOMPARE(script->waits[1], qMakePair(qint64(1), IssuerCommands::kQuietMs));
        QCOMPARE(link.lastReply(), answer); // the old bytes were cleared before sending
    }
    if (command == Probe)
        QVERIFY(!script->open); // the probe closes its own port
}

void TestIssuerLink::requestCardOutputs()
{
    auto script = std::make_shared<Script>();
    script->replies << hex("EE 09 23 00 A1 B2 C3 D4 02 00 DD") << reply(0x23, 1, 11);
    CardIssuerLink link(std::make_unique<ScriptedPort>(script));
    QCOMPARE(link.OpenComPort(QStringLiteral("p")), 0);
    CardUid uid {};
    quint8 kind = 0;
    QVERIFY(link.RequestCard(uid, kind));
    QCOMPARE(uid, (CardUid { 0xA1, 0xB2, 0xC3, 0xD4 }));
    QCOMPARE(kind, quint8(2));
    QVERIFY(!link.RequestCard(uid, kind));
    QCOMPARE(uid, (CardUid { 0xA1, 0xB2, 0xC3, 0xD4 })); // a failure leaves the outputs alone
}

void TestIssuerLink::readSectorData()
{
    auto script = std::make_shared<Script>();
    QByteArray answer = hex("EE 33 27 00 01");
    for (quint8 b : sectorOf(0x40))
        answer += char(b);
    script->replies << answer << reply(0x27, 2, 53);
    CardIssuerLink link(std::make_unique<ScriptedPort>(script));
    QCOMPARE(link.OpenComPort(QStringLiteral("p")), 0);
    SectorData data {};
    QVERIFY(link.ReadSectorData(1, data));
    QCOMPARE(data, sectorOf(0x40)); // reply bytes 5 to 52
    QVERIFY(!link.ReadSectorData(1, data));
    QCOMPARE(data, sectorOf(0x40));
}

void TestIssuerLink::shortWriteReplyNeverJudgedByStaleBytes()
{
    // A refused request leaves 01 at reply position 3; a 3-byte write reply must not pass for
    // the success value 1 on the strength of it.
    auto script = std::make_shared<Script>();
    script->replies << reply(0x23, 0x01, 11) << hex("EE 04 28");
    CardIssuerLink link(std::make_unique<ScriptedPort>(script));
    QCOMPARE(link.OpenComPort(QStringLiteral("p")), 0);
    CardUid uid {};
    quint8 kind = 0;
    QVERIFY(!link.RequestCard(uid, kind));
    QVERIFY(link.WriteSectorData(sectorOf(0), 1) != CardIssuerLink::kSectorWritten);
}

void TestIssuerLink::replyCutToReceiveBuffer()
{
    auto script = std::make_shared<Script>();
    script->replies << reply(0x27, 0, 400);
    CardIssuerLink link(std::make_unique<ScriptedPort>(script));
    QCOMPARE(link.OpenComPort(QStringLiteral("p")), 0);
    SectorData data {};
    QVERIFY(link.ReadSectorData(1, data));
    QCOMPARE(link.lastReply().size(), 304);
    QCOMPARE(script->input.size(), 96); // the rest waits to be cleared by the next command
}

// A line that never falls quiet is not drained for ever.
void TestIssuerLink::drainEndsWithinTheLongestBound()
{
    auto script = std::make_shared<Script>();
    script->babbles = true;
    CardIssuerLink link(std::make_unique<ScriptedPort>(script));
    QCOMPARE(link.OpenComPort(QStringLiteral("p")), 0);
    QElapsedTimer timer;
    timer.start();
    CardUid uid {};
    quint8 kind = 0;
    QVERIFY(!link.RequestCard(uid, kind));
    QVERIFY(timer.elapsed() >= IssuerCommands::kLongestDrainMs);
    QVERIFY(timer.elapsed() < IssuerCommands::kLongestDrainMs + 200);
    QVERIFY(script->input.isEmpty()); // what came meanwhile is thrown away
}

void TestIssuerLink::openFailures()
{
    auto script = std::make_shared<Script>();
    script->opens = false;
    CardIssuerLink link(std::make_unique<ScriptedPort>(script));
    QCOMPARE(link.OpenComPort(QStringLiteral("ttyUSB9")), CardIssuerLink::kCannotOpen);
    QVERIFY(!link.isOpen());
    QCOMPARE(link.ProbeComPort(QStringLiteral("ttyUSB9")), -1);

    script->opens = true;
    script->acceptsSettings = false;
    QCOMPARE(link.OpenComPort(QStringLiteral("ttyUSB0")), CardIssuerLink::kSettingsRefused);
    QVERIFY(link.isOpen()); // the caller closes it
    QCOMPARE(link.ProbeComPort(QStringLiteral("ttyUSB0")), -1);
    QVERIFY(!script->open);
    QVERIFY(script->written.isEmpty());
}

QTEST_GUILESS_MAIN(TestIssuerLink)
#include "tst_issuer_link.moc"
