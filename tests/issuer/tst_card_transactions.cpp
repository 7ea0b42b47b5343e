// The write and read transactions against the card issuer model running in process, once with
// the reply bytes the device owns all zero and once with them random.

#include "InProcessIssuer.h"
#include "issuer/CardIssuerLink.h"
#include "issuer/CardLinkBusy.h"
#include "issuer/CardTransactions.h"
#include "issuer/PortScan.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

// The tests count frames of these codes with framesReceived and inject faults on them, so they
// must match the codes the link sends.
constexpr quint8 kChangeKey = 0x26;
constexpr quint8 kReadSector = 0x27;
constexpr quint8 kWriteSector = 0x28;

// The filler of the running pass: every test runs once with each (initTestCase_data).
ReplyFiller passFiller()
{
    // QFETCH_GLOBAL reads the filler column of initTestCase_data, so this works only while a test
    // function is running, and each issuer built during that pass gets the filler of the current
    // row.
    QFETCH_GLOBAL(int, filler);
    return ReplyFiller(filler);
}

// The card issuer of a test, its own reply bytes filled as the running pass says.
struct TestIssuer : InProcessIssuer {
    // Tests that need a slower line or a second port pass their own name and baud; the late-reply
    // tests use 9600 so that replies take long enough to overlap the next command.
    explicit TestIssuer(const QString& portName = QStringLiteral("sim0"), int baud = 115200)
        : InProcessIssuer(portName, baud, 0, passFiller())
    {
    }
};

// Per-card key mode with five configured sectors, 3 to 7. The fifth, sector 7, holds the counter
// that a write carries over, as roundTrip and counterAdvancesEachWrite check. ownerCheckWord 17
// matches the 17 that roundTrip passes to PrepareCardImage.
LocalSettings settingsFor(const QString& port)
{
    LocalSettings s;
    s.port = port;
    s.sectorKeyType = 0; // per-card key
    s.sectors = { 3, 4, 5, 6, 7 };
    s.ownerCheckWord = 17;
    s.propertyCheckByte = 0;
    return s;
}

// Block 0 is a 30-digit text, blocks 1 to 11 repeat one character each, and block 13 is set;
// blocks 12 and 14 keep their CardImage defaults. For k = 3, the block is 32 copies of '3', taken
// from index 3 of the digit string.
CardImage ownerImage()
{
    CardImage image;
    image.blocks[0] = QStringLiteral("000B007B02FFFF0A2017103000FF7F");
    for (int k = 1; k <= 11; ++k)
        image.blocks[k] = QString(32, QLatin1Char(QStringLiteral("0123456789AB").at(k).toLatin1()));
    image.blocks[13] = QStringLiteral("0100FFFFFFFFFFFFFFFFFFFFFFFFFFFF");
    return image;
}

// roundTrip passes this same UID to PrepareCardImage, so its expected blocks match what the write
// made of a blank card.
const CardUid kUid { 0xA1, 0xB2, 0xC3, 0xD4 };

SimCard blankCard(quint8 kind)
{
    return SimCard::blank(kUid, kind);
}

// The fixed key of a blank card: no key derived from the UID.
LocalSettings fixedKeySettings(const QString& port)
{
    LocalSettings s = settingsFor(port);
    s.sectorKeyType = 1;
    s.sectorKey = QStringLiteral("FFFFFFFFFFFF");
    return s;
}

// Each configured sector holds its own byte, so that data from the wrong sector shows.
SimCard numberedSectorsCard()
{
    // Sector s is filled with 0x30 + s, so sector 3 holds 0x33 bytes and sector 7 holds 0x37; a
    // block read from the wrong sector then no longer equals sectorBlock.
    SimCard card = blankCard(1);
    for (int s = 3; s <= 7; ++s)
        card.sectors[s].data.fill(quint8(0x30 + s));
    return card;
}

SimCard foreignKeyCard()
{
    // Every sector gets this same key, so the write's authentication fails, which is what
    // foreignKey and its rows rely on.
    SimCard card = blankCard(1);
    for (SimSector& s : card.sectors)
        s.key = { 0x11, 0x22, 0x33, 0x44, 0x55, 0x66 };
    return card;
}

QString sectorBlock(const SimCard& card, int sector, int slot)
{
    // Each slot starts 16 bytes into the sector's data, so slot 2 starts at byte 32; the text form
    // is the one CardImage blocks use.
    return BlockBytesToText(card.sectors[sector].data.data() + 16 * slot);
}

// The longest a write may take: every command waiting out its bound.
int writeBoundsMs(bool keyChange)
{
    using namespace IssuerCommands;
    // The request is counted twice because an unanswered request gets one retry, plus 10 ms. Key
    // changes and sector writes are counted once per configured sector, five each. faults and
    // silentDeviceStaysWithinBounds use the sum as the ceiling on elapsed time.
    return 2 * boundMs(RequestCard) + 10 + boundMs(LoadKey) + (keyChange ? 5 * boundMs(ChangeKey) : 0)
        + boundMs(ReadSector) + 5 * boundMs(WriteSector);
}

} // namespace

class TestCardTransactions : public QObject {
    Q_OBJECT
private slots:
    // Global data: QtTest runs every test function once per row, so each test sees both the zero
    // and the random filler.
    void initTestCase_data();
    void roundTrip_data();
    void roundTrip();
    void counterAdvancesEachWrite();
    void portCannotOpen();
    void foreignKey_data();
    void foreignKey();
    void noCard();
    void faults_data();
    void faults();
    void silentDeviceStaysWithinBounds();
    void lateReplyIsRefusedByTheEcho();
    void lateReplyFailsItsTransaction_data();
    void lateReplyFailsItsTransaction();
    void progressPositions();
    void oneTransactionAtATime();
    void settingsInvalidLeavesPortAlone();
    void scan();
};

void TestCardTransactions::initTestCase_data()
{
    QTest::addColumn<int>("filler");
    QTest::addRow("zero filler") << int(ReplyFiller::Zero);
    QTest::addRow("random filler") << int(ReplyFiller::Random);
}

void TestCardTransactions::roundTrip_data()
{
    QTest::addColumn<int>("kind");
    QTest::addRow("configured sectors") << 1;
    QTest::addRow("kind 2 fixed areas") << int(kFixedAreaCardKind);
}

void TestCardTransactions::roundTrip()
{
    QFETCH(int, kind);
    TestIssuer issuer;
    SimCard card = blankCard(quint8(kind));
    card.sectors[7].data[0] = 0x34; // the configured fifth sector holds the counter 1234
    card.sectors[7].data[1] = 0x12;
    issuer.model().placeCard(card);
    const LocalSettings settings = settingsFor(issuer.portName());
    const CardImage image = ownerImage();

    // The write reads sector 7 before it writes, so the counter already on the card reaches the
    // new image; afterwards the port must be closed again.
    QCOMPARE(WriteCard(settings, image, true), CardResult::Success);
    QVERIFY(!issuer.portOpen());
    SectorData fifth {};
    fifth[0] = 0x34;
    fifth[1] = 0x12;
    // Rebuilds the expected image from the same image, UID, check word 17 and counter. Below,
    // "3B13" is 0x133B written low byte first, which is 0x1234 plus the 0x0107 step that
    // counterAdvancesEachWrite measures.
    const CardBlocks prepared = PrepareCardImage(image, kUid, 17, fifth);
    std::array<QString, 15> expected;
    for (int k = 0; k < 15; ++k)
        expected[k] = BlockBytesToText(prepared[k].data());
    QCOMPARE(expected[12].left(4), QStringLiteral("3B13")); // carried over from S5 whatever the kind

    const SimCard& written = issuer.model().card();
    if (kind == kFixedAreaCardKind) {
        QCOMPARE(issuer.model().framesReceived(kChangeKey), 1); // area 0 keys the whole card
        // On a fixed-area card, area 1's slots take blocks 2, 12 and 13, area 2 takes blocks 0 and
        // 1 with an all-F third slot, and areas 3 to 5 take blocks 3 to 11 in order.
        const int layout[5][3] = { { 2, 12, 13 }, { 0, 1, -1 }, { 3, 4, 5 }, { 6, 7, 8 }, { 9, 10, 11 } };
        for (int area = 1; area <= 5; ++area)
            for (int slot = 0; slot < 3; ++slot) {
                const int block = layout[area - 1][slot];
                QCOMPARE(sectorBlock(written, area, slot),
                    block < 0 ? QString(32, QLatin1Char('F')) : expected[block]);
            }
        // The read maps area 1 to blocks 12-14 and takes block 2 back from there.
        expected[12] = expected[2];
        // Order matters: expected[14] must take the old block 13 before expected[13] is
        // overwritten with prepared block 12.
        expected[14] = expected[13];
        expected[13] = BlockBytesToText(prepared[12].data());
    } else {
        QCOMPARE(issuer.model().framesReceived(kChangeKey), 5);
        // Block k lands in sector 3 + k/3, slot k%3, so block 7 goes to sector 5, slot 1 and block
        // 14 to sector 7, slot 2.
        for (int k = 0; k < 15; ++k)
            QCOMPARE(sectorBlock(written, 3 + k / 3, k % 3), expected[k]);
    }

    CardImage read;
    QStringList lines;
    // No progress callback is given; lines collects the status lines, which on success are only
    // the port-open line.
    ReadCard(settings, read, {}, &lines);
    QCOMPARE(read.result, CardResult::Success);
    QCOMPARE(lines, QStringList { QStringLiteral("串口sim0:打开成功") });
    for (int k = 0; k < 15; ++k)
        QCOMPARE(read.blocks[k], expected[k]);
    QVERIFY(!issuer.portOpen());
}

void TestCardTransactions::counterAdvancesEachWrite()
{
    TestIssuer issuer;
    issuer.model().placeCard(blankCard(1));
    const LocalSettings settings = settingsFor(issuer.portName());
    QCOMPARE(WriteCard(settings, ownerImage(), true), CardResult::Success);
    QCOMPARE(WriteCard(settings, ownerImage(), true), CardResult::Success);
    const auto& s5 = issuer.model().card().sectors[7].data;
    // Each write adds 0x0107 to the little-endian counter, so two writes from zero give 0x020E:
    // byte 0 is 0x0E and byte 1 is 0x02.
    QCOMPARE(s5[1] * 256 + s5[0], 2 * 0x0107); // from a blank card's 0000
}

void TestCardTransactions::portCannotOpen()
{
    TestIssuer issuer;
    issuer.model().placeCard(blankCard(1));
    // This port does not exist, so neither the write nor the read opens anything and opens() stays
    // 0. Both calls return the same error, and the read also reports the failed open in its lines.
    LocalSettings settings = settingsFor(QStringLiteral("ttyUSB7"));
    QString error;
    QCOMPARE(WriteCard(settings, ownerImage(), true, {}, &error), CardResult::PortNotOpened);
    QCOMPARE(error, QStringLiteral("串口ttyUSB7不存在"));
    CardImage read;
    QStringList lines;
    error.clear();
    ReadCard(settings, read, {}, &lines, &error);
    QCOMPARE(read.result, CardResult::PortNotOpened);
    QCOMPARE(lines, QStringList { QStringLiteral("串口ttyUSB7:打开失败") });
    QCOMPARE(error, QStringLiteral("串口ttyUSB7不存在"));
    QCOMPARE(issuer.opens(), 0);

    // Held by another user of the line.
    settings.port = issuer.portName();
    {
        // A second link holds sim0 while the write tries it; the block scope releases it before
        // the next case.
        CardIssuerLink holder;
        QCOMPARE(holder.OpenComPort(issuer.portName()), CardIssuerLink::kOpened);
        QCOMPARE(WriteCard(settings, ownerImage(), true, {}, &error), CardResult::PortNotOpened);
        QCOMPARE(error, QStringLiteral("串口sim0正被其他程序使用"));
    }

    // The port opens but refuses its line settings: it is closed again.
    issuer.setLineSettingsRefused(true);
    QCOMPARE(WriteCard(settings, ownerImage(), true, {}, &error), CardResult::PortNotOpened);
    QVERIFY(error.startsWith(QStringLiteral("串口sim0不接受通信参数")));
    ReadCard(settings, read);
    QCOMPARE(read.result, CardResult::PortNotOpened);
    // Both refused attempts opened the port and closed it again, and no 0x23 frame was sent,
    // because the transaction stopped at the line settings.
    QCOMPARE(issuer.opens(), 3);
    QVERIFY(!issuer.portOpen());
    QCOMPARE(issuer.model().framesReceived(0x23), 0);

    // A line where nothing answers at all has no card issuer on it, card or no card.
    issuer.setLineSettingsRefused(false);
    // Both request tries go unanswered, which the write reports as no issuer on the port rather
    // than as no card.
    issuer.model().injectFault(IssuerFault::Silent, 0, 0x23, 2);
    QCOMPARE(WriteCard(settings, ownerImage(), true, {}, &error), CardResult::PortNotOpened);
    QCOMPARE(error, QStringLiteral("串口sim0上没有读写器应答"));
}

void TestCardTransactions::foreignKey_data()
{
    QTest::addColumn<bool>("keyChange");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("keyChanges");
    // Without key change, each of the five sector writes is tried and fails. With key change, the
    // first failed key change ends the write before any sector write is sent.
    QTest::addRow("key change off: sectors fail") << false << CardResult::SectorFailed << 0;
    QTest::addRow("key change on: refused at once") << true << CardResult::KeyChangeFailed << 1;
}

void TestCardTransactions::foreignKey()
{
    QFETCH(bool, keyChange);
    QFETCH(int, result);
    QFETCH(int, keyChanges);
    TestIssuer issuer;
    issuer.model().placeCard(foreignKeyCard());
    QCOMPARE(WriteCard(settingsFor(issuer.portName()), ownerImage(), keyChange), result);
    QCOMPARE(issuer.model().framesReceived(kChangeKey), keyChanges);
    QCOMPARE(issuer.model().framesReceived(kWriteSector), keyChange ? 0 : 5); // all five are tried
    // In both rows sector 3 keeps its all-zero data: nothing was written.
    QCOMPARE(issuer.model().card().sectors[3].data, SectorData {});
    QVERIFY(!issuer.portOpen());
}

void TestCardTransactions::noCard()
{
    TestIssuer issuer;
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(WriteCard(settingsFor(issuer.portName()), ownerImage(), true), CardResult::NoCard);
    // With no card, the request and its single retry end the write; the limit is two request
    // bounds plus 10 ms, with 400 ms of slack.
    QVERIFY(timer.elapsed() < 2 * IssuerCommands::boundMs(IssuerCommands::RequestCard) + 10 + 400);
    QCOMPARE(issuer.model().framesReceived(0x23), 2); // one retry
    CardImage read;
    ReadCard(settingsFor(issuer.portName()), read);
    QCOMPARE(read.result, CardResult::NoCard);
    QVERIFY(!issuer.portOpen());
}

void TestCardTransactions::faults_data()
{
    QTest::addColumn<bool>("reading");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("shortLength");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("times");
    QTest::addColumn<int>("result");
    // Each row injects one fault on frames of one code, for the given number of times; the length
    // column matters only for Short.
    const auto row
        = [](const char* name, bool reading, IssuerFault fault, int n, int code, int times, int result) {
              QTest::addRow("%s", name) << reading << int(fault) << n << code << times << result;
          };
    // One silent or refused request is covered by the retry. Two silent requests or a late one
    // mean no issuer, while garbage twice on a read means no card.
    row("request silent twice", false, IssuerFault::Silent, 0, 0x23, 2, CardResult::PortNotOpened);
    row("request silent once, retry works", false, IssuerFault::Silent, 0, 0x23, 1, CardResult::Success);
    row("request late", false, IssuerFault::Late, 0, 0x23, 1, CardResult::PortNotOpened);
    row("request refused once, retry works", false, IssuerFault::Status, 0, 0x23, 1, CardResult::Success);
    row("request garbage twice", true, IssuerFault::Garbage, 0, 0x23, 2, CardResult::NoCard);
    row("key change silent", false, IssuerFault::Silent, 0, kChangeKey, 1, CardResult::KeyChangeFailed);
    row("key change short 5", false, IssuerFault::Short, 5, kChangeKey, 1, CardResult::KeyChangeFailed);
    row("key change wrong echo", false, IssuerFault::Echo, 0, kChangeKey, 1, CardResult::KeyChangeFailed);
    row("pre-write read silent is no error", false, IssuerFault::Silent, 0, kReadSector, 1,
        CardResult::Success);
    row("write silent", false, IssuerFault::Silent, 0, kWriteSector, 1, CardResult::SectorFailed);
    row("write short 3", false, IssuerFault::Short, 3, kWriteSector, 1, CardResult::SectorFailed);
    row("write wrong echo", false, IssuerFault::Echo, 0, kWriteSector, 1, CardResult::SectorFailed);
    row("write status", false, IssuerFault::Status, 0, kWriteSector, 1, CardResult::SectorFailed);
    row("write garbage", false, IssuerFault::Garbage, 0, kWriteSector, 1, CardResult::SectorFailed);
    row("write late", false, IssuerFault::Late, 0, kWriteSector, 1, CardResult::SectorFailed);
    row("read silent", true, IssuerFault::Silent, 0, kReadSector, 1, CardResult::SectorFailed);
    row("read short 52", true, IssuerFault::Short, 52, kReadSector, 1, CardResult::SectorFailed);
    row("read late", true, IssuerFault::Late, 0, kReadSector, 1, CardResult::SectorFailed);
}

void TestCardTransactions::faults()
{
    QFETCH(bool, reading);
    QFETCH(int, fault);
    QFETCH(int, shortLength);
    QFETCH(int, code);
    QFETCH(int, times);
    QFETCH(int, result);
    TestIssuer issuer;
    issuer.model().placeCard(blankCard(1));
    const LocalSettings settings = settingsFor(issuer.portName());
    if (reading) // keys set first so that only the fault can fail the read
        QCOMPARE(WriteCard(settings, ownerImage(), true), CardResult::Success);
    // The fault is injected only after the optional preparing write, so it hits the transaction
    // under test and not that write.
    issuer.model().injectFault(IssuerFault(fault), shortLength, quint8(code), times);
    QElapsedTimer timer;
    timer.start();
    if (reading) {
        CardImage read;
        ReadCard(settings, read);
        QCOMPARE(read.result, result);
    } else {
        QCOMPARE(WriteCard(settings, ownerImage(), true), result);
    }
    // Every row, read or write, must finish within the full write bound with key change, the
    // longest any row can wait.
    QVERIFY2(timer.elapsed() < writeBoundsMs(true), qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!issuer.portOpen());
}

void TestCardTransactions::silentDeviceStaysWithinBounds()
{
    // The card answers until the key is loaded; then the device falls silent for good.
    TestIssuer issuer;
    issuer.model().placeCard(SimCard::blank(kUid, 1));
    const LocalSettings settings = fixedKeySettings(issuer.portName());
    // The hook fires at the write's progress position 20, after the key is loaded. From there 1000
    // silent replies cover every later command.
    const auto fallSilent = [&](int position) {
        if (position == 20)
            issuer.model().injectFault(IssuerFault::Silent, 0, 0, 1000);
    };
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(WriteCard(settings, ownerImage(), false, fallSilent), CardResult::SectorFailed);
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(elapsed <= writeBoundsMs(false), qPrintable(QString::number(elapsed)));
    // Each silent command waited out its own bound, no more.
    using namespace IssuerCommands;
    // The lower limit shows that the read and all five writes each waited out their full bound
    // rather than stopping at the first silence. Key change is off, so no ChangeKey bound appears.
    QVERIFY(elapsed >= boundMs(ReadSector) + 5 * boundMs(WriteSector));
    QCOMPARE(issuer.model().framesReceived(kWriteSector), 5);
}

// A reply tells its command only by the echo: a command of another code refuses a late reply,
// and the command after it gets its own. At 9600 baud, so that the replies take their time.
void TestCardTransactions::lateReplyIsRefusedByTheEcho()
{
    TestIssuer issuer(QStringLiteral("sim0"), 9600);
    const SimCard card = numberedSectorsCard();
    issuer.model().placeCard(card);
    // Drives the link directly, without WriteCard or ReadCard, so the reply handling of each
    // single command can be observed.
    CardIssuerLink link;
    QCOMPARE(link.OpenComPort(issuer.portName()), CardIssuerLink::kOpened);
    CardUid uid {};
    quint8 kind = 0;
    QVERIFY(link.RequestCard(uid, kind));
    const CardKey key = SectorKey(fixedKeySettings(issuer.portName()), uid);
    QVERIFY(link.LoadCardKey(key, key));
    // Makes the reply to the next read-sector frame arrive late.
    issuer.model().injectFault(IssuerFault::Late, 0, kReadSector);
    SectorData data {};
    QVERIFY(!link.ReadSectorData(3, data));
    // The write waits while the read's reply comes in.
    QVERIFY(link.WriteSectorData(SectorData {}, 4) != CardIssuerLink::kSectorWritten);
    // Sector 5 gets its own data rather than sector 3's late reply, which the numbered sectors
    // make visible.
    QVERIFY(link.ReadSectorData(5, data));
    QCOMPARE(data, card.sectors[5].data);
}

void TestCardTransactions::lateReplyFailsItsTransaction_data()
{
    QTest::addColumn<bool>("reading");
    QTest::addColumn<int>("position"); // the progress position just before the late command
    QTest::addColumn<int>("code");
    // Position 75 comes before the first sector read and 95 before the last. Position 50 comes
    // before the write's read and 85 before a middle sector write, matching the list
    // progressPositions checks.
    QTest::addRow("read, first sector late") << true << 75 << int(kReadSector);
    QTest::addRow("read, last sector late") << true << 95 << int(kReadSector);
    QTest::addRow("write, the read before it late") << false << 50 << int(kReadSector);
    QTest::addRow("write, middle sector late") << false << 85 << int(kWriteSector);
}

// A late reply met by the next command of its own code passes for that command's answer: the
// echo, the status and the count cannot tell them apart. The command it belonged to has failed,
// though, so its transaction fails and hands over nothing, and the next transaction, whose first
// command may meet the rest of the late exchange, works.
void TestCardTransactions::lateReplyFailsItsTransaction()
{
    QFETCH(bool, reading);
    QFETCH(int, position);
    QFETCH(int, code);
    TestIssuer issuer(QStringLiteral("sim0"), 9600);
    issuer.model().placeCard(numberedSectorsCard());
    const LocalSettings settings = fixedKeySettings(issuer.portName());
    const auto lateThere = [&](int p) {
        if (p == position)
            issuer.model().injectFault(IssuerFault::Late, 0, quint8(code));
    };
    if (reading) {
        CardImage failed;
        ReadCard(settings, failed, lateThere);
        QCOMPARE(failed.result, CardResult::SectorFailed);
        // A failed read leaves every block at its default, so nothing from the late exchange is
        // handed over.
        QCOMPARE(failed.blocks, CardImage().blocks);
    } else {
        QCOMPARE(WriteCard(settings, ownerImage(), false, lateThere), CardResult::SectorFailed);
    }

    CardImage read;
    // The next read must succeed and match the card sector by sector, whatever the failed
    // transaction left on the line.
    ReadCard(settings, read);
    QCOMPARE(read.result, CardResult::Success);
    for (int k = 0; k < 15; ++k)
        QCOMPARE(read.blocks[k], sectorBlock(issuer.model().card(), 3 + k / 3, k % 3));
    QCOMPARE(WriteCard(settings, ownerImage(), false), CardResult::Success);
}

void TestCardTransactions::progressPositions()
{
    TestIssuer issuer;
    issuer.model().placeCard(blankCard(1));
    const LocalSettings settings = settingsFor(issuer.portName());
    QList<int> positions;
    const auto record = [&](int p) { positions << p; };
    QCOMPARE(WriteCard(settings, ownerImage(), true, record), CardResult::Success);
    // Other tests hook faults and nested calls onto these numbers (20, 50, 75, 85, 95), so
    // changing the sequence changes what those tests hit.
    QCOMPARE(positions, (QList<int> { 10, 20, 25, 30, 35, 40, 45, 50, 75, 80, 85, 90, 95, 100 }));
    positions.clear();
    CardImage read;
    ReadCard(settings, read, record);
    QCOMPARE(positions, (QList<int> { 10, 75, 80, 85, 90, 95, 100 }));
}

void TestCardTransactions::oneTransactionAtATime()
{
    TestIssuer issuer;
    issuer.model().placeCard(blankCard(1));
    const LocalSettings settings = settingsFor(issuer.portName());
    QList<bool> busySignals;
    QObject listener;
    connect(CardLinkBusy::notifier(), &CardLinkBusyNotifier::busyChanged, &listener,
        [&](bool b) { busySignals << b; });
    int nestedWrite = -1;
    int nestedRead = -1;
    bool nestedScanBusy = false;
    int opensDuring = -1;
    QString error;
    // At position 50 the outer write holds the link, so the nested write, read and scan must each
    // report busy without opening the port.
    const auto startAnother = [&](int position) {
        if (position != 50)
            return;
        opensDuring = issuer.opens();
        nestedWrite = WriteCard(settings, ownerImage(), true, {}, &error);
        CardImage read;
        ReadCard(settings, read);
        nestedRead = read.result;
        nestedScanBusy = scanPorts({ issuer.portName() }).busy;
        QVERIFY(CardLinkBusy::isBusy());
    };
    QCOMPARE(WriteCard(settings, ownerImage(), true, startAnother), CardResult::Success);
    QCOMPARE(nestedWrite, CardResult::Busy);
    QCOMPARE(nestedRead, CardResult::Busy);
    QVERIFY(nestedScanBusy);
    QVERIFY(!error.isEmpty());
    // The open count equals its value when the nested calls began, so none of them opened the
    // port.
    QCOMPARE(issuer.opens(), opensDuring); // the port was not touched
    QVERIFY(!CardLinkBusy::isBusy());
    QCOMPARE(busySignals, (QList<bool> { true, false }));
    QCOMPARE(WriteCard(settings, ownerImage(), true), CardResult::Success); // free again
}

void TestCardTransactions::settingsInvalidLeavesPortAlone()
{
    TestIssuer issuer;
    issuer.model().placeCard(blankCard(1));
    LocalSettings settings = settingsFor(issuer.portName());
    // 256 is out of range for the fifth configured entry. The check runs before the port is
    // opened, so opens() stays 0 and the error names the fifth sector.
    settings.sectors[4] = 256;
    QString error;
    QCOMPARE(WriteCard(settings, ownerImage(), true, {}, &error), CardResult::SettingsInvalid);
    QVERIFY(error.contains(QStringLiteral("扇区5")));
    QCOMPARE(issuer.opens(), 0);

    // A kind-2 card needs only S5; others need all five, checked before anything is changed.
    settings = settingsFor(issuer.portName());
    // An empty second sector is refused for a kind-1 card before any key change is sent. The same
    // settings still write a fixed-area card, which uses only the fifth sector.
    settings.sectors[1].reset();
    QCOMPARE(WriteCard(settings, ownerImage(), true, {}, &error), CardResult::SettingsInvalid);
    QCOMPARE(issuer.model().framesReceived(kChangeKey), 0);
    issuer.model().placeCard(blankCard(kFixedAreaCardKind));
    QCOMPARE(WriteCard(settings, ownerImage(), true), CardResult::Success);
    QVERIFY(!CardResultText(CardResult::SettingsInvalid).isEmpty());
}

void TestCardTransactions::scan()
{
    TestIssuer first(QStringLiteral("simA"));
    TestIssuer second(QStringLiteral("simB"));
    const QStringList ports { QStringLiteral("simA"), QStringLiteral("missing"), QStringLiteral("simB") };
    PortScanResult result = scanPorts(ports);
    QCOMPARE(result.ports, ports);
    // Both simA and simB answer, and the result names the one later in the list; the missing port
    // stays in the port list.
    QCOMPARE(result.found, QStringLiteral("simB")); // the later answering port wins

    // Five-byte replies are rejected and six-byte replies are accepted, so the length boundary
    // lies between them.
    second.model().injectFault(IssuerFault::Short, 5); // exactly 5 bytes: no card issuer
    QCOMPARE(scanPorts(ports).found, QStringLiteral("simA"));
    second.model().injectFault(IssuerFault::Short, 6);
    QCOMPARE(scanPorts(ports).found, QStringLiteral("simB"));

    // With both devices silent nothing is found, and every scanned port is closed afterwards.
    first.model().injectFault(IssuerFault::Silent);
    second.model().injectFault(IssuerFault::Silent);
    result = scanPorts(ports);
    QCOMPARE(result.ports, ports);
    QVERIFY(result.found.isEmpty());
    QVERIFY(!first.portOpen() && !second.portOpen());
}

QTEST_GUILESS_MAIN(TestCardTransactions)
#include "tst_card_transactions.moc"
