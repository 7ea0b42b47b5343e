/*
 * Checks parseRecordArea, which cuts a byte area into 5-byte ride records and keeps only valid
 * ones. As the cases read, byte 0 is a month index with 1 as 2017-01, bytes 1 and 2 a minute
 * within that month stored low byte first, and bytes 3 and 4 the card number stored high byte
 * first. Each case lays one record at the start of a zeroed area, whose zero records are skipped,
 * so one row or none comes back.
 */
#include "reading/UsageRecords.h"

#include "cards/DateTimeText.h"

#include <QtTest>

namespace {

// Builds a byte string from small integers, each kept as one byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

} // namespace

class TestUsageRecords : public QObject {
    Q_OBJECT

private slots:
    void oneRecord_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("time"); // empty: skipped
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("card");

        const QString property = QStringLiteral("物业卡乘梯");
        const QString owner = QStringLiteral("用户卡乘梯");
        // A4 02 is minute 0x02A4 = 676 = 11 * 60 + 16 of day 1, FD E8 is card 65000; across the
        // cases, 65000 and 65500 are expected as property card rides, 1 to 64999 as owner card
        // rides.
        QTest::addRow("property card ride")
            << bytes({ 0x03, 0xA4, 0x02, 0xFD, 0xE8 }) << "2017-03-01 11:16" << property << "65000";
        // 2019-03 is month index 27; minute 4 * 1440 + 8 * 60 + 7 = 6247 = 0x1867.
        QTest::addRow("owner card ride")
            << bytes({ 27, 0x67, 0x18, 0x00, 0x01 }) << "2019-03-05 08:07" << owner << "1";
        // Index 50 is 2021-02, 49 months after 2017-01; minute 0x3B = 59 gives 00:59.
        QTest::addRow("last month index")
            << bytes({ 50, 0x3B, 0x00, 0xFD, 0xE7 }) << "2021-02-01 00:59" << owner << "64999";
        // Card 0xFFDC = 65500 is the highest accepted; 65501 below is skipped.
        QTest::addRow("highest card number")
            << bytes({ 1, 0x01, 0x00, 0xFF, 0xDC }) << "2017-01-01 00:01" << property << "65500";
        // Rides after February 2021 (month index 50) are shown too.
        QTest::addRow("month index 51")
            << bytes({ 51, 0xA4, 0x02, 0xFD, 0xE8 }) << "2021-03-01 11:16" << property << "65000";
        // 2026-12 is month index 120; minute 11 * 1440 + 9 * 60 + 30 = 16410 = 0x401A.
        QTest::addRow("ride in 2026")
            << bytes({ 120, 0x1A, 0x40, 0x00, 0x07 }) << "2026-12-12 09:30" << owner << "7";
        // Index 255 is 254 months after 2017-01, that is 2038-03, so the index byte has no upper
        // cut-off.
        QTest::addRow("month index 255")
            << bytes({ 255, 0x3B, 0x00, 0x00, 0x07 }) << "2038-03-01 00:59" << owner << "7";
        // Minute 29 * 1440 - 1 = 41759 = 0xA31F: the last minute of a leap February.
        QTest::addRow("last minute of February 2020")
            << bytes({ 38, 0x1F, 0xA3, 0x00, 0x07 }) << "2020-02-29 23:59" << owner << "7";
        QTest::addRow("month index 0") << bytes({ 0, 0xA4, 0x02, 0xFD, 0xE8 }) << ""
                                       << ""
                                       << "";
        // Minute 28 * 1440 = 40320 = 0x9D80: day 29 of a February that has 28.
        QTest::addRow("past the end of February 2021") << bytes({ 50, 0x80, 0x9D, 0x00, 0x07 }) << ""
                                                       << ""
                                                       << "";
        // Minute 0xFF00 would be day 46.
        QTest::addRow("minute high byte FF only") << bytes({ 12, 0x00, 0xFF, 0x00, 0x10 }) << ""
                                                  << ""
                                                  << "";
        QTest::addRow("minute 00 00") << bytes({ 3, 0x00, 0x00, 0xFD, 0xE8 }) << ""
                                      << ""
                                      << "";
        QTest::addRow("minute FF FF") << bytes({ 3, 0xFF, 0xFF, 0xFD, 0xE8 }) << ""
                                      << ""
                                      << "";
        QTest::addRow("card number 0") << bytes({ 3, 0xA4, 0x02, 0x00, 0x00 }) << ""
                                       << ""
                                       << "";
        QTest::addRow("card number 65501") << bytes({ 3, 0xA4, 0x02, 0xFF, 0xDD }) << ""
                                           << ""
                                           << "";
        QTest::addRow("erased record") << bytes({ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }) << ""
                                       << ""
                                       << "";
    }

    void oneRecord()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, time);
        QFETCH(QString, kind);
        QFETCH(QString, card);
        QByteArray area(UsageRecords::kAreaBytes, '\0');
        area.replace(0, record.size(), record);
        const QVector<UsageRecord> rows = parseRecordArea(area);
        if (time.isEmpty()) {
            QVERIFY(rows.isEmpty());
            return;
        }
        QCOMPARE(rows.size(), 1);
        QCOMPARE(MinuteText(rows[0].time), time);
        QCOMPARE(rows[0].kind, kind);
        QCOMPARE(QString::number(rows[0].cardNumber), card);
    }

    void areaLayout()
    {
        // 902 records of 5 bytes take 4510 bytes, leaving the two bytes at 4510 and 4511 that are
        // never read.
        QCOMPARE(UsageRecords::kAreaBytes, 4512);
        QCOMPARE(UsageRecords::kRecordCount, 902);
        const QByteArray ride = bytes({ 0x03, 0xA4, 0x02, 0xFD, 0xE8 });
        QByteArray area(UsageRecords::kAreaBytes, '\0');
        area.replace(5 * 901, 5, ride); // the last record
        // These two bytes repeat the start of a valid record but cannot form one.
        area.replace(5 * 902, 2, QByteArray("\x03\xA4")); // the two bytes that carry nothing
        // Record 10: index 4 is 2017-04, minute 1 is 00:01, card 2.
        area.replace(5 * 10, 5, bytes({ 0x04, 0x01, 0x00, 0x00, 0x02 }));
        QVector<UsageRecord> rows = parseRecordArea(area);
        // Rows come in area order, so the record at offset 50 is first and the last record at
        // offset 4505 second.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(MinuteText(rows[0].time), QStringLiteral("2017-04-01 00:01"));
        QCOMPARE(rows[0].cardNumber, 2);
        QCOMPARE(rows[1].cardNumber, 65000);

        // Records past the 902nd are not read, nor is a partial record at the end.
        QByteArray longer = area + ride + ride;
        // The 4522-byte area still gives 2 rows: parsing stops after record 902, so the rides
        // appended at offsets 4512 and 4517 are not read.
        QCOMPARE(parseRecordArea(longer).size(), 2);
        // Nine bytes: one full record and four left over, which are dropped.
        QCOMPARE(parseRecordArea(ride + ride.left(4)).size(), 1);
        QCOMPARE(parseRecordArea(QByteArray()).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestUsageRecords)
#include "tst_usage_records.moc"
