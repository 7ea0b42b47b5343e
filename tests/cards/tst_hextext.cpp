// The numeric text helpers, the floor table and the floor-field helpers.

#include "cards/DateTimeText.h"
#include "cards/FloorTable.h"
#include "cards/HexText.h"

#include <QtTest>

class TestHexText : public QObject {
    Q_OBJECT

private slots:
    void intToHexText_data();
    void intToHexText();
    void intToHexTextRejectsNonNumbers();
    void hexToInt_data();
    void hexToInt();
    void hexToDecText_data();
    void hexToDecText();
    void bitTexts();
    void floorTable_data();
    void floorTable();
    void controlFloorBits();
    void ownerFloorString();
    void floorBitsToHex();
    void dateAndTimeTexts();
};

void TestHexText::intToHexText_data()
{
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("hex");
    // The value is written in two's complement and cut to the width: -2 in two hex digits is FE,
    // and -1 in four is FFFF.
    QTest::addRow("-2 w2") << "-2" << 2 << "FE";
    QTest::addRow("-1 w4") << "-1" << 4 << "FFFF";
    QTest::addRow("65509 w4") << "65509" << 4 << "FFE5";
    QTest::addRow("11 w4") << "11" << 4 << "000B";
    // 300 is 0x12C; a width of two keeps only the low byte 2C, and ok stays true.
    QTest::addRow("300 w2 keeps low byte") << "300" << 2 << "2C";
    QTest::addRow("65500 w4") << "65500" << 4 << "FFDC";
    QTest::addRow("0 w2") << "0" << 2 << "00";
    // -256 is ...FF00 in two's complement, so its low byte is 00.
    QTest::addRow("-256 w2") << "-256" << 2 << "00";
    // 70000 is 0x11170, and four digits keep 1170.
    QTest::addRow("70000 w4 keeps low 16 bits") << "70000" << 4 << "1170";
}

void TestHexText::intToHexText()
{
    QFETCH(QString, decimal);
    QFETCH(int, width);
    QFETCH(QString, hex);
    bool ok = false;
    QCOMPARE(IntToHexText(decimal, width, &ok), hex);
    QVERIFY(ok);
}

void TestHexText::intToHexTextRejectsNonNumbers()
{
    // Empty text, letters, a fraction and a bare minus sign each give an empty result and clear
    // ok, which starts true so the clearing can be seen.
    for (const QString& text :
        { QString(), QStringLiteral("abc"), QStringLiteral("1.5"), QStringLiteral("-") }) {
        bool ok = true;
        QCOMPARE(IntToHexText(text, 2, &ok), QString());
        QVERIFY2(!ok, qPrintable(text));
    }
    // ByteToHex gives two upper-case digits, padding small values with a leading zero.
    QCOMPARE(ByteToHex(0), QStringLiteral("00"));
    QCOMPARE(ByteToHex(171), QStringLiteral("AB"));
    QCOMPARE(ByteToHex(255), QStringLiteral("FF"));
}

void TestHexText::hexToInt_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<qint64>("value");
    QTest::addRow("empty") << "" << qint64(0);
    // Each character counts as one base-16 digit whether or not it is hex: G and the space count
    // as zero, so "1G" is 1×16+0 = 16 and "1 1" is 1×256+0×16+1 = 257.
    QTest::addRow("1G: G counts 0 but keeps its place") << "1G" << qint64(16);
    QTest::addRow("lower case") << "ff" << qint64(255);
    QTest::addRow("FFDC") << "FFDC" << qint64(65500);
    QTest::addRow("space in the middle") << "1 1" << qint64(257);
}

void TestHexText::hexToInt()
{
    QFETCH(QString, hex);
    QFETCH(qint64, value);
    QCOMPARE(HexToInt(hex), value);
}

void TestHexText::hexToDecText_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<bool>("ok");
    QTest::addRow("empty") << ""
                           << "0" << true;
    QTest::addRow("leading zeros") << "007B"
                                   << "123" << true;
    QTest::addRow("8 digits") << "FFFFFFFF"
                              << "4294967295" << true;
    // Unlike HexToInt, a non-hex digit here fails the whole conversion and gives an empty text.
    QTest::addRow("non-hex") << "12G4"
                             << "" << false;
}

void TestHexText::hexToDecText()
{
    QFETCH(QString, hex);
    QFETCH(QString, decimal);
    QFETCH(bool, ok);
    // converted starts at the opposite of the expected flag, so the check proves the call set it.
    bool converted = !ok;
    QCOMPARE(HexToDecText(hex, &converted), decimal);
    QCOMPARE(converted, ok);
}

void TestHexText::bitTexts()
{
    // Only the first two hex digits are read: "1E0A" gives 0x1E = 30, and the single digit "F"
    // gives 15.
    QCOMPARE(Hex2ToInt(QStringLiteral("1E0A")), 30);
    QCOMPARE(Hex2ToInt(QStringLiteral("F")), 15);
    QCOMPARE(BitsToInt(QString()), qint64(0));
    QCOMPARE(BitsToInt(QStringLiteral("11111111")), qint64(255));
    // BitsToInt reads its text lowest bit first, so "1000" is 1, "0100" is 2 and "0001" is 8;
    // empty text is 0.
    QCOMPARE(BitsToInt(QStringLiteral("1000")), qint64(1));
    QCOMPARE(BitsToInt(QStringLiteral("0100")), qint64(2));
    QCOMPARE(BitsToInt(QStringLiteral("0001")), qint64(8));
    // 0x12 is 00010010 written highest bit first; the lowest-first form reverses it to 01001000.
    QCOMPARE(HexToBitsLsbFirst(QStringLiteral("12")), QStringLiteral("01001000"));
    QCOMPARE(HexToBitsMsbFirst(QStringLiteral("12")), QStringLiteral("00010010"));
    QCOMPARE(HexToBitsLsbFirst(QStringLiteral("A5")), QStringLiteral("10100101"));
    // BitsToInt reads the lowest-first bits back to the same byte, so the two calls undo each
    // other.
    QCOMPARE(BitsToInt(HexToBitsLsbFirst(QStringLiteral("C9"))), qint64(0xC9));
}

void TestHexText::floorTable_data()
{
    QTest::addColumn<int>("basements");
    QTest::addColumn<int>("top");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QList<int>>("positions");
    // Positions are one-based places in the order text, so -1, which sits fourth, keeps position
    // 4.
    QTest::addRow("order with a basement")
        << 0 << 0 << "1,2,3,-1" << QStringList { "1", "2", "3", "-1" } << QList<int> { 1, 2, 3, 4 };
    // A repeated name keeps only its first place: "1" at position 1 and "2" at position 3.
    QTest::addRow("a name twice") << 0 << 0 << "1,1,2" << QStringList { "1", "2" } << QList<int> { 1, 3 };
    // With no order text the table is built from the counts: floors 1 to top, then basements -1
    // down to -basements, numbered in that sequence.
    QTest::addRow("10 floors, 3 basements")
        << 3 << 10 << ""
        << QStringList { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "-1", "-2", "-3" }
        << QList<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 };
    // An order text overrides the counts; "0" marks a gap, and names that are not plain integers,
    // such as "B1" and " 7" with its space, are dropped. Sorting puts floors in ascending order,
    // then basements -1 and -2, each keeping its place in the text.
    QTest::addRow("order with gaps and odd names")
        << 2 << 16 << "-2,-1,1,2,3,4,5,0,0,6,B1, 7"
        << QStringList { "1", "2", "3", "4", "5", "6", "-1", "-2" } << QList<int> { 3, 4, 5, 6, 7, 10, 2, 1 };
}

void TestHexText::floorTable()
{
    QFETCH(int, basements);
    QFETCH(int, top);
    QFETCH(QString, order);
    QFETCH(QStringList, list);
    QFETCH(QList<int>, positions);
    FloorTable table = BuildFloorTable(basements, top, order);
    // BuildFloorTable leaves FloorCount at zero; only SortFloorTable sets it, and it returns the
    // same count.
    QCOMPARE(table.FloorCount, 0);
    QCOMPARE(SortFloorTable(table), int(list.size()));
    QCOMPARE(table.FloorList, list);
    QCOMPARE(table.FloorPos, positions);
    QCOMPARE(table.FloorCount, int(list.size()));
}

void TestHexText::controlFloorBits()
{
    // All 64 floors, "1层" and "10层" ticked: open positions 1 and 10.
    const FloorTable all = FloorTableFor(0, 64, QString());
    QCOMPARE(all.FloorCount, 64);
    // In control bits 0 opens a floor and 1 keeps it controlled, so ticked entries 0 and 9 open
    // positions 1 and 10. FloorBitsToHex packs each group of eight characters with the first as
    // the lowest bit, so "01111111" is FE and "10111111" is FD.
    QCOMPARE(FloorBitsToHex(ControlFloorBits(all, { 0, 9 })), QStringLiteral("FEFDFFFFFFFFFFFFFFFF"));
    QList<int> every;
    for (int i = 0; i < 64; ++i)
        every << i;
    // The control field has eighty positions; the sixteen beyond the 64 floors stay 1, which gives
    // the trailing FFFF.
    QCOMPARE(FloorBitsToHex(ControlFloorBits(all, every)), QStringLiteral("0000000000000000FFFF"));
    QCOMPARE(FloorBitsToHex(ControlFloorBits(all, {})), QStringLiteral("FFFFFFFFFFFFFFFFFFFF"));
    // Positions without a floor stay controlled even when every entry is ticked.
    const FloorTable gaps = FloorTableFor(0, 0, QStringLiteral("1,0,2"));
    // The table "1,0,2" puts floors at positions 1 and 3, so position 2 stays 1 even though both
    // entries are ticked.
    QCOMPARE(ControlFloorBits(gaps, { 0, 1 }).left(8), QStringLiteral("01011111"));
    // TickedPositionBits marks ticked positions with 1, the reverse of control bits: entries 0 and
    // 8 are positions 1 and 9.
    QCOMPARE(TickedPositionBits(all, { 0, 8 }).left(16), QStringLiteral("1000000010000000"));
}

void TestHexText::ownerFloorString()
{
    // 16 floors and 2 basements: 1层 and -1层 are positions 1 and 17.
    const FloorTable t = FloorTableFor(2, 16, QString());
    QCOMPARE(OwnerFloors(t, { 0, 16 }).text(),
        QStringLiteral("00000001"
                       "00000000"
                       "00000001")
            + QString(40, QLatin1Char('0')));
    const FloorTable custom = FloorTableFor(0, 0, QStringLiteral("-2,-1,1,2,3,4,5,0,0,6"));
    // After sorting, entry 0 is floor 1 at position 3 and entry 5 is floor 6 at position 10, which
    // land on characters 5 and 14.
    QCOMPARE(OwnerFloors(custom, { 0, 5 }).text().left(16), QStringLiteral("0000010000000010"));
    // Within each group of eight characters the positions run backwards: position p lands in group
    // (p-1)/8 at character 7-(p-1)%8, so 1 goes to 7, 8 to 0, and 9 to 8+7 = 15.
    QCOMPARE(FloorStringIndex(1), 7);
    QCOMPARE(FloorStringIndex(8), 0);
    QCOMPARE(FloorStringIndex(9), 15);
    const FloorSet floors = OwnerFloors(custom, { 5 });
    QVERIFY(floors.has(10));
    QVERIFY(!floors.has(3));
    QVERIFY(!FloorSet().has(1));
    // The table's text reads back as it was written; any other text is no floor set.
    const QString text = QStringLiteral("10000001") + QString(55, QLatin1Char('0')) + QLatin1Char('1');
    QCOMPARE(FloorSet::fromText(text)->text(), text);
    QVERIFY(FloorSet::fromText(text)->has(57)); // the last character: bit 0 of the eighth byte
    // The loose reading takes a shortened text ending in "..." and gives the same set as position
    // 1 alone.
    QVERIFY(FloorSet::fromLooseText(QStringLiteral("00000001...")) == OwnerFloors(t, { 0 }));
    // fromText gives nothing for any text that is not exactly 64 characters of 0 and 1.
    QVERIFY(!FloorSet::fromText(QStringLiteral("101")));
    QVERIFY(!FloorSet::fromText(QString(63, QLatin1Char('0')) + QLatin1Char('2')));
}

void TestHexText::floorBitsToHex()
{
    QCOMPARE(FloorBitsToHex(QString()), QString());
    // In FloorBitsToHex each group's first character is bit 0, so the first group sets bit 0 (01)
    // and the second sets bit 7 (80).
    QCOMPARE(FloorBitsToHex(QStringLiteral("10000000"
                                           "00000001")),
        QStringLiteral("0180"));
    // A short last group is read as if filled out with zeros, so bits 2 and 3 give 0C.
    QCOMPARE(FloorBitsToHex(QStringLiteral("0011")), QStringLiteral("0C"));
}

void TestHexText::dateAndTimeTexts()
{
    QCOMPARE(ParseDateText(QStringLiteral("2017-10-30")), QDate(2017, 10, 30));
    // Dates accept '/' as well as '-' and unpadded month and day, but they need a four-digit year
    // and a real day.
    QCOMPARE(ParseDateText(QStringLiteral("2007/6/5")), QDate(2007, 6, 5));
    QVERIFY(!ParseDateText(QStringLiteral("2017-02-30")).isValid());
    QVERIFY(!ParseDateText(QStringLiteral("17-10-30")).isValid());
    QVERIFY(!ParseDateText(QString()).isValid());
    QCOMPARE(ParseTimeText(QStringLiteral("08:05:00")), QTime(8, 5));
    // Times may leave out the seconds and leading zeros; hour 24 is refused.
    QCOMPARE(ParseTimeText(QStringLiteral("8:5")), QTime(8, 5));
    QVERIFY(!ParseTimeText(QStringLiteral("24:00:00")).isValid());
    QVERIFY(!ParseTimeText(QStringLiteral("8点")).isValid());

    // The ride history's moments are read and written digit by digit.
    const QDateTime moment = ParseMomentText(QStringLiteral("2024-02-29 23:59:07"));
    QCOMPARE(SecondText(moment), QStringLiteral("2024-02-29 23:59:07"));
    QCOMPARE(MinuteText(moment), QStringLiteral("2024-02-29 23:59"));
    QCOMPARE(
        MinuteText(ParseMomentText(QStringLiteral("0999-01-01 00:00"))), QStringLiteral("0999-01-01 00:00"));
    // Moments are strict: a space between date and time, two digits each for month, day, hour,
    // minute and the optional seconds, four for the year, and a real date, so 29 February 2026
    // fails.
    for (const char* text : { "2026-02-29 08:00", "2026-12-15 24:00", "2026-12-15T08:30", "2026-12-15 08:3x",
             "2026-12-15 08:30:5", "2026-12-5 08:30", "+026-12-15 08:30", "" })
        QVERIFY2(!ParseMomentText(QString::fromLatin1(text)).isValid(), text);
    // An invalid moment is written as an empty text.
    QCOMPARE(SecondText(QDateTime()), QString());
}

QTEST_APPLESS_MAIN(TestHexText)
#include "tst_hextext.moc"
