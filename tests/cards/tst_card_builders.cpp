// Every card builder: the worked examples, compared block by block, and bad input. The check
// bytes are written out, not computed from the check constants: a changed constant must fail
// here, as the controllers in the field would refuse the card.

#include "cards/ElevatorNumberCard.h"
#include "cards/FloorControlCards.h"
#include "cards/FloorTable.h"
#include "cards/FunctionCards.h"
#include "cards/OwnerCards.h"
#include "cards/PropertyCards.h"
#include "cards/RecordCards.h"
#include "cards/SectorCards.h"

#include <QtTest>

#include <functional>

using Build = std::function<bool(CardImage&, QString*)>;
using Blocks = QMap<int, QString>; // block number -> expected text; other blocks are not looked at
// Registers the std::function type so that it can be used as a QTest data column and fetched with
// QFETCH.
Q_DECLARE_METATYPE(Build)

namespace {

// Repeats one character n times. F(3) is "FFF", and F(4, '0') is "0000".
QString F(int n, char c = 'F')
{
    return QString(n, QLatin1Char(c));
}

// Settings with only the community number set: 11 by default, std::nullopt for the missing case,
// or 65536 for the out-of-range case.
LocalSettings community(std::optional<int> number = 11)
{
    LocalSettings s;
    s.communityNumber = number;
    return s;
}

// Blocks first..last all equal to text.
Blocks same(int first, int last, const QString& text, Blocks blocks = {})
{
    // insert replaces keys already in blocks. same(1, 2, "X", { { 0, "Y" }, { 2, "Z" } }) gives {
    // 0: "Y", 1: "X", 2: "X" }.
    for (int b = first; b <= last; ++b)
        blocks.insert(b, text);
    return blocks;
}

// Owner 123, whose first two elevator slots have controller numbers 3 and 5. Every other field
// keeps its default.
Owner owner123()
{
    Owner o;
    o.number = 123;
    o.elevators[0].number = 3;
    o.elevators[1].number = 5;
    return o;
}

// Eight address texts, "0100" followed by seven "FFFF". Every owner card build here takes them.
const std::array<QString, 8> kAddresses { QStringLiteral("0100"), QStringLiteral("FFFF"),
    QStringLiteral("FFFF"), QStringLiteral("FFFF"), QStringLiteral("FFFF"), QStringLiteral("FFFF"),
    QStringLiteral("FFFF"), QStringLiteral("FFFF") };

Elevator elevator3()
{
    Elevator d;
    d.number = 3;
    return d; // open 5 s, floor select 1 s, public 5 s, visitor 120 s, 64 floors, no basement
}

// The control bits of the "所有电梯" floor list with the given display items ticked.
QString allFloorsTicked(const QList<int>& items)
{
    // For example, { 0, 9 } ticks the first and tenth display items, which the immediate row names
    // 1层 and 10层.
    return ControlFloorBits(FloorTableFor(0, 64, QString()), items);
}

} // namespace

// Each card kind has a _data function that adds rows of (build, expected blocks), and its test
// slot runs the shared verifyBlocks().
class TestCardBuilders : public QObject {
    Q_OBJECT

private:
    // Declares the two columns that every block-comparing data function uses.
    void addColumns()
    {
        QTest::addColumn<Build>("build");
        QTest::addColumn<Blocks>("blocks");
    }
    // Builds into a fresh image and fails with the builder's own error text if it returns false.
    // It then compares only the blocks named in the map, where "" means the block must be empty.
    void verifyBlocks()
    {
        QFETCH(Build, build);
        QFETCH(Blocks, blocks);
        CardImage image;
        QString error;
        QVERIFY2(build(image, &error), qPrintable(error));
        for (auto it = blocks.cbegin(); it != blocks.cend(); ++it)
            QCOMPARE(image.blocks[it.key()], it.value());
    }

private slots:
    // Each card kind is a pair: _data adds the rows and the slot runs verifyBlocks() on each row.
    void ownerCards_data();
    void ownerCards() { verifyBlocks(); }
    void propertyCards_data();
    void propertyCards() { verifyBlocks(); }
    void elevatorNumberCard_data();
    void elevatorNumberCard() { verifyBlocks(); }
    void floorControlCards_data();
    void floorControlCards() { verifyBlocks(); }
    void functionCards_data();
    void functionCards() { verifyBlocks(); }
    void sectorCards_data();
    void sectorCards() { verifyBlocks(); }
    void recordCards_data();
    void recordCards() { verifyBlocks(); }
    void badInput_data();
    // Checks refused input: the error names the field, and no block is touched.
    void badInput();
    // Checks which sector key text is kept for each key type.
    void sectorKeyToStore();
};

// Each Build captures s and its Owner by value, so changing a copy for a later row leaves earlier
// rows as they were.
void TestCardBuilders::ownerCards_data()
{
    addColumns();
    const LocalSettings s = community();

    QTest::addRow("header, slots, no limits")
        << Build(
               [s](CardImage& i, QString* e) { return BuildOwnerCardImage(s, owner123(), kAddresses, i, e); })
        << Blocks { { 0, "000B007B020305" + F(18) }, { 1, "FBFB" + F(28) }, { 2, "FBFB" + F(28) },
               { 3, "FBFBFB" + F(10, '0') + "FFFFFFFF00FFFFFF" }, { 4, F(20, '0') + "FFFFFFFFFFFF" },
               { 12, "0000" + F(28) }, { 13, "0100" + F(28) }, { 14, "" } };

    // The same owner with a use count, an end date, two weekdays, a time window, a riding password
    // and a top-up counter. Only blocks 1 to 3 are compared.
    Owner limited = owner123();
    limited.limits.useCount = 10;
    limited.limits.validUntil = QDate(2017, 10, 30);
    limited.limits.weekdays = { true, false, false, false, false, false, true }; // Monday and Sunday
    limited.limits.timeWindow = { true, QTime(8, 5), QTime(17, 30) };
    limited.password = 123456;
    limited.topUpCounter = 3;
    QTest::addRow("count, date, window, password, counter") << Build([s, limited](CardImage& i, QString* e) {
        return BuildOwnerCardImage(s, limited, kAddresses, i, e);
    }) << Blocks { { 1, "000A" + F(28) }, { 2, "000A" + F(28) }, { 3, "1E0A114105081E1140E2010003FFFFFF" } };

    // The register takes riding passwords up to 4294967295: beyond the signed range as well.
    Owner bigPassword = owner123();
    // 3000000000 lies between the signed 32-bit limit, 2147483647, and 4294967295.
    bigPassword.password = 3000000000LL;
    QTest::addRow("password above the signed range") << Build([s, bigPassword](CardImage& i, QString* e) {
        return BuildOwnerCardImage(s, bigPassword, kAddresses, i, e);
    }) << Blocks { { 3, "FBFBFB" + F(10, '0') + "005ED0B200FFFFFF" } };

    Owner floors = owner123();
    floors.elevators[0].floors = FloorSet::fromText(F(7, '0') + "1" + F(56, '0')); // position 1
    floors.elevators[0].roomNumber = QStringLiteral("0201");
    floors.elevators[1].floors = FloorSet::fromText("1" + F(63, '0')); // position 8
    floors.elevators[2].floors = FloorSet::fromText(F(5, '0') + "101" + F(56, '0')); // positions 1 and 3
    QTest::addRow("floor bytes and room")
        << Build([s, floors](
                     CardImage& i, QString* e) { return BuildOwnerCardImage(s, floors, kAddresses, i, e); })
        << Blocks { { 4, "01" + F(18, '0') + "00C9FFFFFFFF" }, { 5, "80" + F(18, '0') + "FFFFFFFFFFFF" },
               { 6, "05" + F(18, '0') + "FFFFFFFFFFFF" } };

    // Owner numbers 1 to 9. The rows expect 1 to 8 in block 1, the ninth in block 2, and blocks 3
    // to 11 unused.
    QVector<int> nine;
    for (int n = 1; n <= 9; ++n)
        nine << n;
    QTest::addRow("blacklist of nine")
        << Build([s, nine](CardImage& i, QString* e) { return BuildOwnerBlacklistImage(s, 3, nine, i, e); })
        << same(3, 11, F(32),
               { { 0, "000BFFA40603" + F(21) }, { 1, "00010002000300040005000600070008" },
                   { 2, "0009" + F(28) }, { 12, "" } });
    // With no owners, blocks 1 to 11 must be empty. Block 0 is not compared.
    QTest::addRow("empty blacklist") << Build([s](CardImage& i, QString* e) {
        return BuildOwnerBlacklistImage(s, 3, {}, i, e);
    }) << same(1, 11, QString());
}

// The property card rows: number 65001 without and with an end date, a cancel list, and a password
// card.
void TestCardBuilders::propertyCards_data()
{
    addColumns();
    const LocalSettings s = community();

    PropertyCard card;
    card.number = 65001;
    QTest::addRow("card without date")
        << Build([s, card](CardImage& i, QString* e) { return BuildPropertyCardImage(s, card, i, e); })
        << same(4, 11, F(32),
               { { 0, "000BFDE903" + F(22) }, { 1, F(32) }, { 2, F(32) },
                   { 3, "FBFBFB" + F(22) + QStringLiteral("8CE7") }, { 12, "" } });
    // Setting an end date on the same card changes only block 3, which is the only block this row
    // compares.
    card.validUntil = QDate(2019, 5, 6);
    QTest::addRow("card valid until 2019-05-06")
        << Build([s, card](CardImage& i, QString* e) { return BuildPropertyCardImage(s, card, i, e); })
        << Blocks { { 3, "060513" + F(22) + QStringLiteral("6D62") } };

    // A cancel list of three numbers. 65001 is included, the property card number used above.
    QTest::addRow("cancel list of three") << Build([s](CardImage& i, QString* e) {
        return BuildPropertyCancelImage(s, { 1, 2, 65001 }, i, e);
    }) << same(2, 11, F(32), { { 0, "000BFFA507" + F(23) }, { 1, "00010002FDE9" + F(20) } });
    QTest::addRow("empty cancel list")
        << Build([s](CardImage& i, QString* e) { return BuildPropertyCancelImage(s, {}, i, e); })
        << same(1, 11, QString());

    // Password slots 1 and 2 are filled and the first three dates are set. Slot 3 has a date but
    // no password, so its date is not written.
    LocalSettings passwords = community();
    passwords.callPasswords[0] = 123456;
    passwords.callPasswords[1] = -1;
    passwords.callPasswordDates[1] = QDate(2020, 2, 29);
    passwords.callPasswordDates[2] = QDate(2020, 1, 1); // no password: the date is not carried
    QTest::addRow("password card") << Build(
        [passwords](CardImage& i, QString* e) { return BuildPropertyPasswordImage(passwords, i, e); })
                                   << same(3, 10, "FFFFFFFF" + F(16) + "FBFBFBFF",
                                          { { 0, "000BFFDC0FFF" + F(22) },
                                              { 1, "40E20100" + F(16) + "FBFBFBFF" },
                                              { 2, "FFFFFFFF" + F(16) + "1D0214FF" }, { 11, F(18) } });
}

// add copies s and the Elevator into each Build, so later changes to clock, big or custom do not
// reach rows already added.
void TestCardBuilders::elevatorNumberCard_data()
{
    addColumns();
    const LocalSettings s = community();
    const auto add = [&s](const char* name, const Elevator& d, const Blocks& blocks) {
        QTest::addRow("%s", name) << Build([s, d](CardImage& i, QString* e) {
            return BuildElevatorNoCard(s, d, i, e);
        }) << blocks;
    };

    add("clock not set", elevator3(),
        same(2, 11, F(32),
            { { 0, "000BFFFE010305010578FFFFFFFFFFFF" }, { 1, "0040000A0A0AFFFFFFFFFFFFFFFFFFFF" } }));

    // The same elevator with its clock set. Each of the two rows copies the value it had when it
    // was added.
    Elevator clock = elevator3();
    clock.clock = QDateTime(QDate(2017, 9, 19), QTime(14, 5));
    add("clock set on a Tuesday", clock, { { 0, "000BFFFE010305010578110913020E05" } });
    clock.clock = QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59));
    add("year 1999", clock, { { 0, "000BFFFE010305010578630C1F05173B" } });

    // Visitor time 300 and elevator number 260. The row's name says only the low 8 bits of a value
    // are written.
    Elevator big = elevator3();
    big.visitorLinkTime = 300;
    big.number = 260;
    add("low 8 bits", big, { { 0, "000BFFFE01040501052CFFFFFFFFFFFF" } });

    // One basement, top floor 18 and a custom order of 22 entries. Blocks 1 to 5 carry the
    // settings and the order, and blocks 6 to 11 stay at F(32).
    Elevator custom = elevator3();
    custom.topFloor = 18;
    custom.basements = 1;
    custom.publicFloor = 1;
    custom.floorOrder = QStringLiteral("-2,-1,1,2,3,4,5,0,0,6,7,8,9,10,11,12,13,14,15,16,17,18");
    add("custom floor order", custom,
        same(6, 11, F(32),
            { { 1, "0112010A0A0AFFFFFFFFFFFFFFFFFF01" }, // one basement
                { 2, "FEFF01020304050000060708090A0B0C" }, { 3, "0D0E0F10111200000000000000000000" },
                { 4, F(32, '0') }, { 5, F(32, '0') } }));
}

// Inside the helper, [=] copies the LocalSettings that s refers to, along with bits and mainFloor,
// so each row keeps its own inputs.
void TestCardBuilders::floorControlCards_data()
{
    addColumns();
    const LocalSettings s = community();
    const auto immediate = [&s](const char* name, bool mainFloor, const QString& bits, const Blocks& blocks) {
        QTest::addRow("%s", name) << Build([=](CardImage& i, QString* e) {
            return BuildImmediateControlCard(s, mainFloor, bits, i, e);
        }) << blocks;
    };
    immediate("immediate: 1层 and 10层 open", false, allFloorsTicked({ 0, 9 }),
        same(1, 11, F(32), { { 0, "000BFFA60401FEFDFFFFFFFFFFFFFFFF" }, { 12, "" } }));
    // Every display index from 0 to 63, so all 64 items are ticked.
    QList<int> every;
    for (int i = 0; i < 64; ++i)
        every << i;
    immediate("immediate: all open, public floor", true, allFloorsTicked(every),
        { { 0, "000BFFA604000000000000000000FFFF" } });
    immediate("immediate: nothing ticked", false, allFloorsTicked({}), { { 0, "000BFFA60401" + F(20) } });

    const auto timed = [&s](const char* name, const TimedControlInput& t, const Blocks& blocks) {
        QTest::addRow("%s", name) << Build([=](CardImage& i, QString* e) {
            return BuildTimedControlCard(s, t, i, e);
        }) << blocks;
    };
    // t is reused. Each timed row copies t when it is added, and t is then changed for the next
    // row.
    TimedControlInput t;
    t.weekdays[6] = true; // 星期一
    t.weekdays[2] = true; // 星期五
    t.start = QTime(8, 30);
    t.end = QTime(17, 45);
    t.mainFloor = true;
    t.floorBits = allFloorsTicked({});
    timed("timed: Monday and Friday", t,
        same(2, 11, F(32), { { 0, "000BFFA70501" + F(20) }, { 1, "111E082D1100FFFFFFFFFFFFFFFFFFFF" } }));
    t.weekdays.fill(true);
    t.start = QTime(0, 0);
    t.end = QTime(23, 59, 59);
    t.mainFloor = false;
    t.floorBits = allFloorsTicked({ 2 });
    timed("timed: every day, position 3 open", t, { { 1, "7F00003B1701FBFFFFFFFFFFFFFFFFFF" } });

    // The switch and control-disable cards take only the settings. Blocks 1 to 11 are F(32).
    QTest::addRow("switch") << Build([s](CardImage& i, QString* e) { return BuildSwitchCard(s, i, e); })
                            << same(1, 11, F(32), { { 0, "000BFFDC12FFFFFFFFFFFFFFFFFFFF" } });
    QTest::addRow("control-disable") << Build([s](CardImage& i, QString* e) {
        return BuildControlDisableCard(s, i, e);
    }) << same(1, 11, F(32), { { 0, "000BFFDC17" + F(22) } });
}

// Function cards built from flags, from four chooser values, from clear boxes and from a date and
// time, plus the lock cards and the data wipe.
void TestCardBuilders::functionCards_data()
{
    addColumns();
    const LocalSettings s = community();
    QTest::addRow("function card 1") << Build([s](CardImage& i, QString* e) {
        return BuildFunctionCard1(s, true, false, i, e);
    }) << same(1, 11, F(32), { { 0, "000BFFDC09FF0102FFFFFFFFFFFFFFFF" } });
    QTest::addRow("function card 1, dynamic code")
        << Build([s](CardImage& i, QString* e) { return BuildFunctionCard1(s, false, true, i, e); })
        << Blocks { { 0, "000BFFDC09FFFF11FFFFFFFFFFFFFFFF" } };
    QTest::addRow("function card 1 1 0 0") << Build([s](CardImage& i, QString* e) {
        return BuildFunctionCard(s, { 1, 1, 0, 0 }, i, e);
    }) << same(1, 11, F(32), { { 0, "000BFFDC0B01010000005C" + F(10) } });
    QTest::addRow("function card 2 4 5 4") << Build([s](CardImage& i, QString* e) {
        return BuildFunctionCard(s, { 2, 4, 5, 4 }, i, e);
    }) << Blocks { { 0, "000BFFDC0B020405040069" + F(10) } };
    QTest::addRow("clear card") << Build([s](CardImage& i, QString* e) {
        return BuildClearCard(s, { true, false, false, false, true, false }, i, e);
    }) << same(1, 11, F(32), { { 0, "000BFFDC08FFFFFF11FFFFFF11FFFFFF" } });
    QTest::addRow("time card") << Build([s](CardImage& i, QString* e) {
        return BuildTimeCard(s, QDateTime(QDate(2017, 9, 19), QTime(14, 5, 42)), i, e);
    }) << same(1, 11, F(32), { { 0, "000BFFDC0A00050E13091102FFFFFFFF" } });
    QTest::addRow("time card on a Sunday") << Build([s](CardImage& i, QString* e) {
        return BuildTimeCard(s, QDateTime(QDate(2017, 9, 17), QTime(0, 0)), i, e);
    }) << Blocks { { 0, "000BFFDC0A00000011091100FFFFFFFF" } };
    QTest::addRow("number lock") << Build([s](CardImage& i, QString* e) {
        return BuildNumberLockCard(s, i, e);
    }) << same(1, 11, F(32), { { 0, "000BFFDC0CFFFFFFFFFFFFFFFFFFFF" } });
    QTest::addRow("function lock") << Build([s](CardImage& i, QString* e) {
        return BuildFunctionLockCard(s, i, e);
    }) << Blocks { { 0, "000BFFDC0DFFFFFFFFFFFFFFFFFFFF" } };
    // The data wipe takes no input. It sets blocks 0 to 11 to F(32) and leaves blocks 12 to 14
    // empty.
    QTest::addRow("data wipe") << Build([](CardImage& i, QString*) {
        i = BuildDataWipeImage();
        return true;
    }) << same(0, 11, F(32), same(12, 14, QString()));
}

// The sector setting, sector lock and factory setting rows. The later rows reuse key and f after
// changing them.
void TestCardBuilders::sectorCards_data()
{
    addColumns();
    const LocalSettings s = community();
    SectorKeyInput key;
    // Five sector numbers, 8 to 12. In badInput, the value 256 at index 2 is refused as 扇区3.
    key.sectors = { 8, 9, 10, 11, 12 };
    key.keyType = 1;
    key.keyText = QStringLiteral("a1B2c3D4e5FG"); // G counts 0
    QTest::addRow("sector setting") << Build([s, key](CardImage& i, QString* e) {
        return BuildSectorSettingCard(s, key, i, e);
    }) << same(2, 11, F(32), { { 0, "000BFFDC1008090A0B0C8C" + F(10) }, { 1, "01A1B2C3D4E5F01A" } });
    key.keyText = QStringLiteral("70381570381"); // 11 characters: the default key
    key.keyType = 0;
    QTest::addRow("sector setting, short key")
        << Build([s, key](CardImage& i, QString* e) { return BuildSectorSettingCard(s, key, i, e); })
        << Blocks { { 1, "00703815703815D4" } };
    QTest::addRow("sector lock") << Build([s](CardImage& i, QString* e) {
        return BuildSectorLockCard(s, i, e);
    }) << same(1, 11, F(32), { { 0, "000BFFDC11FFFFFFFFFFFFFFFFFFFF" } });

    // f copies key as it stands after the short-key row: type 0 and an 11-character key text.
    FactorySettingInput f;
    f.communityNumber = 11;
    f.choices = { 1, 1, 0, 0 };
    f.sectorKey = key;
    f.sectorKey.keyType = -1; // nothing chosen: 0
    f.usageLog = true;
    QTest::addRow("factory setting") << Build(
        [f](CardImage& i, QString* e) { return BuildFactorySettingCard(f, i, e); })
                                     << same(3, 11, F(32),
                                            { { 0, "000BFFDC1301010000005C01FFFFFFFF" },
                                                { 1, "00FFFFFFFFFFFFFF00703815703815D4" },
                                                { 2, "08090A0B0C8C" + F(20) } });
    // The second factory row changes f after the first row has captured its own copy.
    f.blacklistKind = 1;
    f.sectorKey.keyType = 1;
    f.usageLog = false;
    f.clearUsageLog = f.clearBlacklist = f.clearControlStates = true;
    QTest::addRow("factory setting, every box")
        << Build([f](CardImage& i, QString* e) { return BuildFactorySettingCard(f, i, e); })
        << Blocks { { 0, "000BFFDC1301010000005C0011FFFFFF" }, { 1, "0111FFFFFFFFFF1101703815703815D5" } };
}

// Record transfer, record clear, property card change and owner card change rows.
void TestCardBuilders::recordCards_data()
{
    addColumns();
    const LocalSettings s = community();
    QTest::addRow("record transfer") << Build([s](CardImage& i, QString* e) {
        return BuildRecordTransferCard(s, 5, i, e);
    }) << same(2, 11, F(32), { { 0, "000BFFE520" + F(22) }, { 1, "05005F" + F(26) } });
    QTest::addRow("record clear") << Build([s](CardImage& i, QString* e) {
        return BuildRecordClearCard(s, i, e);
    }) << same(1, 11, F(32), { { 0, "000BFFE521" + F(22) } });
    QTest::addRow("property card change")
        << Build([s](CardImage& i, QString* e) { return BuildPropertyCardChangeCard(s, 200, true, i, e); })
        << same(2, 11, F(32), { { 0, "000BFFDC19" + F(22) }, { 1, "C80123" + F(26) } });

    // Check words 1 and 2, a transition date and a date limit. The second row differs only in
    // unlimitedAfterTransition.
    OwnerCardChangeInput c;
    c.oldCheckWord = 1;
    c.newCheckWord = 2;
    c.transitionDate = QDate(2017, 9, 12);
    c.dateLimit = QDate(2100, 1, 31);
    QTest::addRow("owner card change")
        << Build([s, c](CardImage& i, QString* e) { return BuildOwnerCardChangeCard(s, c, i, e); })
        << same(2, 11, F(32), { { 0, "000BFFDC18" + F(22) }, { 1, "01020C09111F010000A3" + F(12) } });
    c.unlimitedAfterTransition = true;
    QTest::addRow("owner card change, unlimited after")
        << Build([s, c](CardImage& i, QString* e) { return BuildOwnerCardChangeCard(s, c, i, e); })
        << Blocks { { 1, "01020C09111F010001A4" + F(12) } };
}

// Each row pairs a builder call that must fail with text its error must contain. Each row breaks
// one input and leaves the rest valid.
void TestCardBuilders::badInput_data()
{
    QTest::addColumn<Build>("build");
    QTest::addColumn<QString>("field");
    const LocalSettings s = community();
    QTest::addRow("no community") << Build([](CardImage& i, QString* e) {
        return BuildSwitchCard(community(std::nullopt), i, e);
    }) << "小区号";
    QTest::addRow("community beyond two bytes") << Build([](CardImage& i, QString* e) {
        return BuildOwnerCardImage(community(65536), owner123(), kAddresses, i, e);
    }) << "小区号";
    Owner o = owner123();
    // Controller 256 in the second slot. The error names 电梯2控制器号, so slots are counted from 1 in
    // messages.
    o.elevators[1].number = 256;
    QTest::addRow("owner controller")
        << Build([s, o](CardImage& i, QString* e) { return BuildOwnerCardImage(s, o, kAddresses, i, e); })
        << "电梯2控制器号";
    o = owner123();
    o.password = 99999999999LL;
    QTest::addRow("owner password") << Build([s, o](CardImage& i, QString* e) {
        return BuildOwnerCardImage(s, o, kAddresses, i, e);
    }) << "密码";
    o = owner123();
    // An invalid start time with the window switched on must be refused as 起始时间.
    o.limits.timeWindow = { true, QTime(), QTime(17, 0) };
    QTest::addRow("owner window") << Build([s, o](CardImage& i, QString* e) {
        return BuildOwnerCardImage(s, o, kAddresses, i, e);
    }) << "起始时间";
    QTest::addRow("blacklist number") << Build([s](CardImage& i, QString* e) {
        return BuildOwnerBlacklistImage(s, 3, { 1, 65536 }, i, e);
    }) << "黑名单业主编号";
    QTest::addRow("blacklist without controller") << Build([s](CardImage& i, QString* e) {
        return BuildOwnerBlacklistImage(s, std::nullopt, { 1 }, i, e);
    }) << "控制器号";
    LocalSettings pw = community();
    // 2147483648 is one more than the signed 32-bit limit. Index 3 is reported as 物业密码4.
    pw.callPasswords[3] = 2147483648LL;
    QTest::addRow("property password")
        << Build([pw](CardImage& i, QString* e) { return BuildPropertyPasswordImage(pw, i, e); })
        << "物业密码4";
    Elevator d = elevator3();
    // The empty second piece of "1,,2" is reported as 楼层顺序第2项.
    d.floorOrder = QStringLiteral("1,,2");
    QTest::addRow("custom order piece")
        << Build([s, d](CardImage& i, QString* e) { return BuildElevatorNoCard(s, d, i, e); })
        << "楼层顺序第2项";
    QTest::addRow("floor bits") << Build([s](CardImage& i, QString* e) {
        return BuildImmediateControlCard(s, false, F(64, '1'), i, e);
    }) << "楼层位";
    TimedControlInput t;
    t.start = QTime(0, 0);
    // QTime(24, 0, 0) is invalid in Qt.
    t.end = QTime(24, 0, 0); // no time of day
    t.floorBits = allFloorsTicked({});
    QTest::addRow("timed end") << Build([s, t](CardImage& i, QString* e) {
        return BuildTimedControlCard(s, t, i, e);
    }) << "截止时间";
    QTest::addRow("function chooser") << Build([s](CardImage& i, QString* e) {
        return BuildFunctionCard(s, { 1, 1, -1, 0 }, i, e);
    }) << "4851协议";
    QTest::addRow("time card clock") << Build([s](CardImage& i, QString* e) {
        return BuildTimeCard(s, QDateTime(), i, e);
    }) << "时间";
    SectorKeyInput key;
    key.sectors = { 1, 2, 256, 4, 5 };
    key.keyType = 0;
    QTest::addRow("sector") << Build([s, key](CardImage& i, QString* e) {
        return BuildSectorSettingCard(s, key, i, e);
    }) << "扇区3";
    key.sectors[2] = 3;
    key.keyType = -1;
    QTest::addRow("key type") << Build([s, key](CardImage& i, QString* e) {
        return BuildSectorSettingCard(s, key, i, e);
    }) << "卡密码类型";
    FactorySettingInput f;
    f.communityNumber = 11;
    f.choices = { 0, 0, 0, 0 };
    f.sectorKey = key;
    QTest::addRow("factory community") << Build([f](CardImage& i, QString* e) {
        FactorySettingInput g = f;
        g.communityNumber.reset();
        return BuildFactorySettingCard(g, i, e);
    }) << "小区号";
    OwnerCardChangeInput c;
    c.newCheckWord = 2;
    c.transitionDate = c.dateLimit = QDate(2017, 9, 12);
    QTest::addRow("old word empty") << Build([s, c](CardImage& i, QString* e) {
        return BuildOwnerCardChangeCard(s, c, i, e);
    }) << "旧加密字";
    c.oldCheckWord = 1;
    // 30 February does not exist, so QDate(2017, 2, 30) is invalid.
    c.dateLimit = QDate(2017, 2, 30);
    QTest::addRow("date limit") << Build([s, c](CardImage& i, QString* e) {
        return BuildOwnerCardChangeCard(s, c, i, e);
    }) << "日期上限";
    QTest::addRow("encryption byte") << Build([s](CardImage& i, QString* e) {
        return BuildPropertyCardChangeCard(s, 256, false, i, e);
    }) << "加密字节";
    QTest::addRow("record transfer empty")
        << Build([s](CardImage& i, QString* e) { return BuildRecordTransferCard(s, std::nullopt, i, e); })
        << "转存卡数值";
}

// Every block is first set to "untouched". The test then requires that the build fails, that the
// error names the field, and that no block was written, not even partly.
void TestCardBuilders::badInput()
{
    QFETCH(Build, build);
    QFETCH(QString, field);
    CardImage image;
    image.blocks.fill(QStringLiteral("untouched"));
    QString error;
    QVERIFY(!build(image, &error));
    QVERIFY2(error.contains(field), qPrintable(error));
    for (const QString& block : image.blocks)
        QCOMPARE(block, QStringLiteral("untouched"));
}

// Key type 0 keeps nothing. Type 1 keeps the given text, and with no text it keeps "703815703815".
void TestCardBuilders::sectorKeyToStore()
{
    QCOMPARE(SectorKeyToStore(0, QStringLiteral("112233445566")), QString());
    QCOMPARE(SectorKeyToStore(1, QStringLiteral("70381570381")), QStringLiteral("70381570381"));
    QCOMPARE(SectorKeyToStore(1, QString()), QStringLiteral("703815703815"));
}

// The builders need no widgets or event loop, so the test runs without an application object.
QTEST_APPLESS_MAIN(TestCardBuilders)
#include "tst_card_builders.moc"
