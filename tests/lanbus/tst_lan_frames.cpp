// LAN bus request frames, the reply rule, server-link messages, and the network module's
// acceptance of exactly the well-formed frames.

#include "LanbusModel.h"
#include "lanbus/LanFrames.h"
#include "lanbus/ServerLink.h"

#include <QtTest>

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

} // namespace

class TestLanFrames : public QObject {
    Q_OBJECT

private slots:
    void frames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("expected");
        QTest::addRow("checksum example: floor 3 of controller 2, community 1")
            << LanFrame::floorAction(1, 2, 3) << hex("AA075401000203 9F CC");
        QTest::addRow("floor action on -2") << LanFrame::floorAction(1, 2, -2) << hex("AA0754010002FE A4 CC");
        QTest::addRow("floor open, positions 1 and 9") << LanFrame::floorOpen(
            0x1234, 7, LanFrame::floorBitmap({ 1, 9 })) << hex("AA1053341207 0101000000000000 0000 4E CC");
        QTest::addRow("control state, positions 1 and 9, public floor ticked")
            << LanFrame::controlState(0x1234, 7, true, LanFrame::invertedFloorBitmap({ 1, 9 }))
            << hex("AA1055341207 00 FEFEFFFFFFFFFFFF 00 58 CC");
        QTest::addRow("control state, public floor not ticked") << LanFrame::controlState(1, 2, false,
            LanFrame::invertedFloorBitmap({})) << hex("AA1055010002 01 FFFFFFFFFFFFFFFF 00 9F CC");
        QTest::addRow("set time 10:20:30 Wednesday 5 June 2024") << LanFrame::setTime(1, 2,
            QDateTime(QDate(2024, 6, 5), QTime(10, 20, 30))) << hex("AA0E59010002 1E140A05061803 BC 78 CC");
        QTest::addRow("set time on a Sunday")
            << LanFrame::setTime(1, 2, QDateTime(QDate(2024, 6, 9), QTime(0, 0, 0)))
            << hex("AA0E59010002 00000009061800 81 EE CC");
        QTest::addRow("owner update without a date limit") << LanFrame::ownerUpdate(
            1, 2, 0x0102, 5, std::nullopt) << hex("AA0D58010002 0102 FBFBFB 4B 05 54 CC");
        QTest::addRow("owner update valid until 2024-06-05") << LanFrame::ownerUpdate(
            1, 2, 300, 255, QDate(2024, 6, 5)) << hex("AA0D58010002 012C 050618 7D FF CC CC");
        QTest::addRow("clear recharge") << LanFrame::clearRecharge(1, 2) << hex("AA0657010002 A0 CC");
    }
    void frames()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, expected);
        QCOMPARE(frame.toHex(' ').toUpper(), expected.toHex(' ').toUpper());
        // Every frame closes to 0 and is one the network module accepts.
        quint8 sum = 0;
        for (int i = 1; i <= frame.size() - 2; ++i)
            sum = quint8(sum + quint8(frame.at(i)));
        QCOMPARE(sum, quint8(0));
        QVERIFY(LanbusModel::isWellFormed(frame));
        QCOMPARE(frame.size(), LanFrame::frameLength(quint8(frame.at(2))));
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("controller");
        QTest::addRow("nothing") << QByteArray() << int(LanFrame::Reply::NoReply) << -1;
        QTest::addRow("5 bytes") << hex("AA07540100") << int(LanFrame::Reply::NoReply) << -1;
        // Byte 6, the status, has not come yet.
        QTest::addRow("6 bytes") << hex("AA0754010002") << int(LanFrame::Reply::NoReply) << -1;
        QTest::addRow("accepted") << hex("AA075401000200A2CC") << int(LanFrame::Reply::Accepted) << 2;
        QTest::addRow("7 bytes accepted") << hex("AA075401000900") << int(LanFrame::Reply::Accepted) << 9;
        QTest::addRow("refused") << hex("AA075401000201A1CC") << int(LanFrame::Reply::Refused) << -1;
    }
    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(int, controller);
        const LanFrame::Reply r = LanFrame::readReply(reply);
        QCOMPARE(int(r.status), status);
        QCOMPARE(r.controller, controller);
    }

    void controllerZeroWithoutReplyIsNotAccepted()
    {
        QVERIFY(!LanFrame::readReply(QByteArray()).acceptedBy(0));
        QVERIFY(LanFrame::readReply(hex("AA075401000000")).acceptedBy(0));
        QVERIFY(!LanFrame::readReply(hex("AA075401000300")).acceptedBy(2));
    }

    void serverMessages_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("request");
        QTest::addColumn<bool>("previousCommunity");
        QTest::addColumn<int>("floor");
        auto message = [](int size, char kind, char floor) {
            QByteArray m(size, 'x');
            if (size > 33)
                m[33] = kind;
            if (size > 34)
                m[34] = floor;
            return m;
        };
        QTest::addRow("S") << message(35, 'S', 5) << true << false << 5;
        QTest::addRow("A, longer") << message(500, 'A', char(0xFE)) << true << true << 0xFE;
        QTest::addRow("34 bytes") << message(34, 'S', 0) << false << false << 0;
        QTest::addRow("empty") << QByteArray() << false << false << 0;
        QTest::addRow("other request") << message(35, 's', 5) << false << false << 0;
        QTest::addRow("T") << message(40, 'T', 5) << false << false << 0;
    }
    void serverMessages()
    {
        QFETCH(QByteArray, message);
        QFETCH(bool, request);
        QFETCH(bool, previousCommunity);
        QFETCH(int, floor);
        const std::optional<ServerRequest> r = readServerMessage(message);
        QCOMPARE(r.has_value(), request);
        if (r) {
            QCOMPARE(r->usePreviousCommunity, previousCommunity);
            QCOMPARE(int(r->floor), floor);
        }
    }

    // The network module answers only well-formed frames.
    void moduleRefusesMalformedFrames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addRow("wrong checksum") << hex("AA0754010002039ECC");
        QTest::addRow("wrong end byte") << hex("AA0754010002039FCD");
        QTest::addRow("length of another command") << hex("AA0654010002A3CC");
        QTest::addRow("unknown code") << hex("AA07410100020BAACC");
    }
    void moduleRefusesMalformedFrames()
    {
        QFETCH(QByteArray, frame);
        LanbusModel model;
        QVERIFY(!model.answer(frame));
        QCOMPARE(model.answer(hex("AA0754010002039FCC")).value_or(QByteArray()), hex("AA075401000200A2CC"));
    }

    void moduleFindsFramesInAStream()
    {
        QByteArray stream
            = hex("00FF") + LanFrame::clearRecharge(1, 2) + LanFrame::floorAction(1, 2, 3).left(4);
        QList<QByteArray> frames = LanbusModel::takeFrames(stream);
        QCOMPARE(frames, QList<QByteArray>({ LanFrame::clearRecharge(1, 2) }));
        stream += LanFrame::floorAction(1, 2, 3).mid(4);
        frames = LanbusModel::takeFrames(stream);
        QCOMPARE(frames, QList<QByteArray>({ LanFrame::floorAction(1, 2, 3) }));
        QVERIFY(stream.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLanFrames)
#include "tst_lan_frames.moc"
