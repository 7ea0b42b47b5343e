// The ride history register: rides kept once, the list's filters and order, the statistics
// that the charts draw, the owners without a ride, and the exported workbook.

#include "RideFixture.h"
#include "TestDatabase.h"
#include "XlsxRead.h"
#include "registers/ListExport.h"
#include "registers/NumberText.h"

#include <QtTest>

#include <map>

// RideFilter has to be registered as a metatype to serve as a QTest data column below.
Q_DECLARE_METATYPE(RideFilter)

namespace {

int countOf(const RideFilter& filter)
{
    // rides starts at -1 and the function returns -1 when count fails, so a failed query cannot be
    // mistaken for zero matching rides.
    int rides = -1;
    return RideHistory::count(filter, &rides) ? rides : -1;
}

QVector<Ride> listOf(
    const RideFilter& filter, RideHistory::Column orderBy = RideHistory::TimeColumn, bool ascending = true)
{
    QVector<Ride> rides;
    // Reads one page of up to 1000 rows from offset 0, which covers every fixture ride. The result
    // of page is ignored, so a failed read shows up as an empty list.
    RideHistory::page(filter, orderBy, ascending, 0, 1000, rides);
    return rides;
}

QString timeOf(const Ride& ride)
{
    // Returns the list's text of the time column, in the form "2026-12-01 08:15" that the expected
    // lists use.
    return RideHistory::cell(ride, RideHistory::TimeColumn);
}

RideFilter dates(const char* from, const char* to)
{
    RideFilter f;
    // An empty or malformed text gives an invalid QDate. The "only a start" row relies on this for
    // an open end.
    f.from = QDate::fromString(QString::fromLatin1(from), Qt::ISODate);
    f.to = QDate::fromString(QString::fromLatin1(to), Qt::ISODate);
    return f;
}

} // namespace

// Each test gets its own numbered database file, so rides kept in one test never reach the counts
// of another.
class TestRideHistory : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    TestDatabase m_db;
    // A counter that gives each test's database file a new name: rides1.db, rides2.db and so on.
    int m_files = 0;

private slots:
    void initTestCase() { LC_SKIP_WITHOUT_SERVER(); }
    void init()
    {
        // The path returned by fresh goes straight to fillRides, which opens it and kept the six
        // fixture rides.
        QVERIFY(fillRides(m_db.fresh(m_dir.filePath(QStringLiteral("rides%1.db").arg(++m_files)))));
    }
    void cleanup()
    {
        Db::close();
        // fillRides sets the clock on every init, so it is reset after every test.
        Clock::setNowForTesting({});
    }

    void aRideReadTwiceIsKeptOnce()
    {
        // The fixture keeps four rides at elevator 3 and two at elevator 5.
        QCOMPARE(countOf({}), 6);
        int added = -1;
        // The same card read again with one new ride.
        QVERIFY(RideHistory::keep({ ride("2026-12-01 08:15", 7), ride("2026-12-01 08:16", 7) },
            QStringLiteral("01020304"), 3, &added));
        // 08:15 was already kept for this card at elevator 3, so only 08:16 counts as added.
        QCOMPARE(added, 1);
        // The same moment and card at another elevator is another ride.
        QVERIFY(RideHistory::keep({ ride("2026-12-01 08:15", 7) }, QStringLiteral("01020304"), 5, &added));
        // The count rises from 6 to 7 with 08:16, and to 8 with the same moment at elevator 5.
        QCOMPARE(added, 1);
        QCOMPARE(countOf({}), 8);

        std::optional<int> elevator;
        QVERIFY(RideHistory::rememberedElevator(QStringLiteral("01020304"), &elevator));
        // The remembered elevator follows the card's latest successful keep, which is now 5, not
        // 3.
        QCOMPARE(elevator, 5);
        QVERIFY(RideHistory::rememberedElevator(QStringLiteral("FFFFFFFF"), &elevator));
        // An unknown card still succeeds but leaves the optional empty.
        QCOMPARE(elevator, std::nullopt);

        // An elevator not in the register keeps nothing and forgets nothing.
        QString error;
        // A refused keep returns false and puts the reason into error, as checked next.
        QVERIFY(!RideHistory::keep(
            { ride("2026-12-02 08:00", 7) }, QStringLiteral("01020304"), 9, &added, &error));
        QCOMPARE(error, QStringLiteral("电梯编号9不存在！"));
        QCOMPARE(countOf({}), 8);
        QVERIFY(RideHistory::rememberedElevator(QStringLiteral("01020304"), &elevator));
        QCOMPARE(elevator, 5);
    }

    void keptWithTheirCardAndReadingTime()
    {
        // Only two rides fall on the 15th. They are listed ascending by time, so the 08:30 ride at
        // elevator 5 comes before the property card ride at 12:00.
        const QVector<Ride> rides = listOf(dates("2026-12-15", "2026-12-15"));
        QCOMPARE(rides.size(), 2);
        // cells gives seven columns: time, elevator, operation, number, two empty columns and the
        // reading time set by the fixture's clock.
        QCOMPARE(RideHistory::cells(rides.at(0)),
            QStringList({ "2026-12-15 08:30", "5", "用户卡乘梯", "7", "", "", "2027-01-02 08:00:00" }));
        QCOMPARE(rides.at(1).operation, QStringLiteral("物业卡乘梯"));
    }

    void filters_data()
    {
        QTest::addColumn<RideFilter>("filter");
        QTest::addColumn<QStringList>("times");

        // With no filter, the November ride leads the ascending time order.
        QTest::addRow("every ride") << RideFilter {}
                                    << QStringList { "2026-11-30 23:59", "2026-12-01 00:00",
                                           "2026-12-01 08:15", "2026-12-15 08:30", "2026-12-15 12:00",
                                           "2026-12-31 23:59" };
        // Both date bounds are inclusive to the whole day: 00:00 on the 1st and 23:59 on the 31st
        // are listed, while 23:59 on 30 November is not.
        QTest::addRow("December, first and last minute in")
            << dates("2026-12-01", "2026-12-31")
            << QStringList { "2026-12-01 00:00", "2026-12-01 08:15", "2026-12-15 08:30", "2026-12-15 12:00",
                   "2026-12-31 23:59" };
        QTest::addRow("one day") << dates("2026-12-01", "2026-12-01")
                                 << QStringList { "2026-12-01 00:00", "2026-12-01 08:15" };
        // An invalid end date leaves the range open after the start.
        QTest::addRow("only a start") << dates("2026-12-31", "") << QStringList { "2026-12-31 23:59" };
        RideFilter elevator;
        elevator.elevator = 5;
        QTest::addRow("elevator") << elevator << QStringList { "2026-11-30 23:59", "2026-12-15 08:30" };
        RideFilter owner = dates("2026-12-01", "2026-12-31");
        // The filter is copied and narrowed step by step, so the next row combines dates, owner
        // and elevator.
        owner.number = 7;
        QTest::addRow("owner in December")
            << owner << QStringList { "2026-12-01 00:00", "2026-12-01 08:15", "2026-12-15 08:30" };
        owner.elevator = 3;
        QTest::addRow("owner at an elevator")
            << owner << QStringList { "2026-12-01 00:00", "2026-12-01 08:15" };
        RideFilter property;
        property.operation = QStringLiteral("物业卡乘梯");
        QTest::addRow("operation") << property << QStringList { "2026-12-15 12:00" };
        RideFilter nobody;
        // An owner without rides gives a count of 0 and an empty list, not a failure.
        nobody.number = 99;
        QTest::addRow("no ride") << nobody << QStringList {};
    }

    void filters()
    {
        QFETCH(RideFilter, filter);
        QFETCH(QStringList, times);
        // count must agree with the number of rows that page lists for the same filter.
        QCOMPARE(countOf(filter), times.size());
        QStringList listed;
        for (const Ride& r : listOf(filter))
            listed << timeOf(r);
        QCOMPARE(listed, times);
    }

    void pagesAndOrder()
    {
        // Numbers order by their value, equal ones by their keys; pages continue each other.
        QList<int> numbers;
        for (const Ride& r : listOf({}, RideHistory::NumberColumn, true))
            numbers << r.number;
        // The three rides of owner 7 tie on number. The comment above says they then follow their
        // keys.
        QCOMPARE(numbers, QList<int>({ 1, 7, 7, 7, 10, 65000 }));
        QVector<Ride> first, second;
        // This is descending by time. Offset 4 with room for 4 returns only the last 2 of the 6
        // rides.
        QVERIFY(RideHistory::page({}, RideHistory::TimeColumn, false, 0, 4, first));
        QVERIFY(RideHistory::page({}, RideHistory::TimeColumn, false, 4, 4, second));
        QCOMPARE(first.size(), 4);
        QCOMPARE(second.size(), 2);
        QCOMPARE(timeOf(first.first()), QStringLiteral("2026-12-31 23:59"));
        QCOMPARE(timeOf(second.last()), QStringLiteral("2026-11-30 23:59"));
    }

    // The charts draw the statistics; they must be the list's own rides, grouped.
    void statisticsAreTheListGrouped_data()
    {
        QTest::addColumn<RideFilter>("filter");
        QTest::addRow("every ride") << RideFilter {};
        QTest::addRow("December") << dates("2026-12-01", "2026-12-31");
        RideFilter owner = dates("2026-12-01", "2026-12-31");
        owner.number = 7;
        QTest::addRow("owner") << owner;
        RideFilter elevator;
        elevator.elevator = 3;
        elevator.operation = QStringLiteral("用户卡乘梯");
        QTest::addRow("elevator and operation") << elevator;
    }

    void statisticsAreTheListGrouped()
    {
        QFETCH(RideFilter, filter);
        using By = RideHistory::GroupBy;
        for (By by : { By::Day, By::Hour, By::Elevator }) {
            // The grouping is recomputed from the list itself: the day is the first 10 characters
            // of the time, the hour is characters 11 and 12, and the elevator is its number. A
            // std::map keyed by Julian day or by the integer keeps the expected order. For
            // December by hour, this gives 00 once, 08 twice (08:15 and 08:30), 12 once and 23
            // once.
            std::map<int, std::pair<QString, int>> grouped; // ordered as the statistics are
            for (const Ride& r : listOf(filter)) {
                const QString key = by == By::Day ? timeOf(r).left(10)
                    : by == By::Hour              ? timeOf(r).mid(11, 2)
                                                  : QString::number(r.elevator);
                const int order
                    = by == By::Day ? int(QDate::fromString(key, Qt::ISODate).toJulianDay()) : key.toInt();
                grouped[order].first = key;
                ++grouped[order].second;
            }
            QVector<QPair<QString, int>> expected;
            for (const auto& g : grouped)
                expected.append({ g.second.first, g.second.second });
            QVector<QPair<QString, int>> counts;
            // stats must return the same labels and counts, in the same order, as the grouped
            // list.
            QVERIFY(RideHistory::stats(filter, by, counts));
            QCOMPARE(counts, expected);
        }
    }

    void ownersWithoutARide()
    {
        QVector<QPair<QString, QString>> idle;
        int owners = 0;
        QVERIFY(RideHistory::idleOwners(dates("2026-12-01", "2026-12-31"), idle, &owners));
        // The fixture's three owners, 1, 7 and 10, are all counted.
        QCOMPARE(owners, 3);
        // Owner 1 rode only on 30 November, so in December only owner 1 is idle.
        QCOMPARE(idle, (QVector<QPair<QString, QString>> { { "1", "业主1" } }));
        idle.clear();
        // A property card ride is nobody's; the elevator filter does not narrow the owners' rides.
        RideFilter mid = dates("2026-12-02", "2026-12-31");
        mid.elevator = 5;
        QVERIFY(RideHistory::idleOwners(mid, idle, &owners));
        QCOMPARE(idle, (QVector<QPair<QString, QString>> { { "1", "业主1" } }));
        idle.clear();
        // No ride falls between the 16th and the 30th, so all three owners are idle.
        QVERIFY(RideHistory::idleOwners(dates("2026-12-16", "2026-12-30"), idle, &owners));
        QCOMPARE(idle.size(), 3);
    }

    void filterRules_data()
    {
        QTest::addColumn<RideFilter>("filter");
        QTest::addColumn<QString>("refused");
        // An empty text from validateFilter means the filter is accepted.
        QTest::addRow("empty") << RideFilter {} << QString();
        QTest::addRow("one day") << dates("2026-12-01", "2026-12-01") << QString();
        QTest::addRow("ends before it starts")
            << dates("2026-12-02", "2026-12-01") << QStringLiteral("截止日期不能早于起始日期！");
        RideFilter elevator;
        elevator.elevator = kNotANumber;
        QTest::addRow("elevator by name") << elevator << QStringLiteral("电梯编号应为数字");
        // Elevator 0 passes validation. Only a value that is not a number is refused.
        elevator.elevator = 0;
        QTest::addRow("elevator 0") << elevator << QString();
        RideFilter number;
        number.number = -7;
        // The refusal quotes the rejected number.
        QTest::addRow("negative number") << number << QStringLiteral("用户编号应为数字：-7");
    }

    void filterRules()
    {
        QFETCH(RideFilter, filter);
        QFETCH(QString, refused);
        QCOMPARE(RideHistory::validateFilter(filter), refused);
    }

    void exportedWithDateAndNumberCells()
    {
        const QString path = m_dir.filePath(QStringLiteral("rides.xlsx"));
        QString message;
        // With the fourth argument false, the file is read back as a workbook. The tab-separated
        // call further down passes true.
        QVERIFY(RideHistory::exportList(
            dates("2026-12-15", "2026-12-15"), RideHistory::TimeColumn, true, false, path, &message));
        QCOMPARE(message, QStringLiteral("乘梯记录保存成功!\n") + path);
        const QVector<QStringList> rows = XlsxRead::rows(path);
        // The sheet has a header row plus the two rides of the 15th.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0), RideHistory::listHeads());
        QCOMPARE(rows.at(1).mid(1, 3), QStringList({ "5", "用户卡乘梯", "7" }));
        // 2026-12-15 08:30 as the sheet counts days: 46371 and 8.5 hours.
        QCOMPARE(rows.at(1).at(0).left(9), QStringLiteral("46371.354"));
        // Time, elevator, owner number and reading time are numeric cells in both data rows. The
        // operation and the two empty columns are not.
        QCOMPARE(
            XlsxRead::numberCells(path), QStringList({ "A2", "B2", "D2", "G2", "A3", "B3", "D3", "G3" }));

        const QString tsv = m_dir.filePath(QStringLiteral("rides.tsv"));
        QVERIFY(RideHistory::exportList(RideFilter {}, RideHistory::TimeColumn, true, true, tsv, &message));
        QFile text(tsv);
        QVERIFY(text.open(QIODevice::ReadOnly));
        // There are seven line ends: one for the header and one for each of the six fixture rides.
        QCOMPARE(text.readAll().count('\n'), 7);
    }
};

QTEST_GUILESS_MAIN(TestRideHistory)
#include "tst_ride_history.moc"
