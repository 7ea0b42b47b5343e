// The owner register: floor strings and floor display, list rows, number proposals, the save's
// columns and refusals, loading with elevators and issued cards, search and delete.

#include "OwnerFixtures.h"

#include "TestDatabase.h"
#include "cards/Clock.h"
#include "cards/DateTimeText.h"
#include "db/Database.h"

#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

// Registers the two types with Qt's meta-type system so the data tables below can carry them in
// columns and QFETCH can read them back.
Q_DECLARE_METATYPE(OwnerElevator)
Q_DECLARE_METATYPE(Weekdays)

using namespace OwnerRegister;

namespace {

// Joins the eight-character groups and pads the result with '0' to 64 characters, the length of a
// full floor string; for example groups({"00000100", "00000010"}) gives those 16 characters
// followed by 48 zeros.
QString groups(const QStringList& bytes)
{
    QString s = bytes.join(QString());
    return s + QString(64 - s.size(), QLatin1Char('0'));
}

// Builds slot 1 for elevator 1 named A梯 from the top floor, basement count and floor order as
// texts, with floors parsed from their text (none by default), so data rows can state an elevator
// in one call.
OwnerElevator slot(const QString& top, const QString& down, const QString& order, const QString& floors = {})
{
    OwnerElevator e;
    e.number = 1;
    e.name = QStringLiteral("A梯");
    e.topFloor = numberFromText(top);
    e.basements = numberFromText(down);
    e.floorOrder = order;
    e.floors = FloorSet::fromText(floors);
    return e;
}

// Reads the whole stored row for a number as the table holds its text; an owner saved as "0042" is
// found under "42". An empty record comes back when no row matches.
QSqlRecord storedRow(const QString& number)
{
    QSqlQuery q(Db::connection());
    q.prepare(QStringLiteral("SELECT * FROM \"UserIcinfo\" WHERE \"卡号\" = ?"));
    q.addBindValue(number);
    q.exec();
    return q.next() ? q.record() : QSqlRecord();
}

} // namespace

// Each test works on a fresh database file made by TestDatabase at the same path, and cleanup
// removes that file, so rows and number proposals from one test never reach the next.
class TestOwnerRegister : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    TestDatabase m_db;

private slots:
    // Checked once before any test, so a skip raised here leaves every test of the case unrun.
    void initTestCase() { LC_SKIP_WITHOUT_SERVER(); }
    void init() { QVERIFY(Db::open(m_db.fresh(m_dir.filePath(QStringLiteral("o.db"))))); }
    void cleanup()
    {
        Db::close();
        QFile::remove(m_dir.filePath(QStringLiteral("o.db")));
        // Puts the clock back to the real time after savedColumnsReadBack fixed it, so later tests
        // see the real time again.
        Clock::setNowForTesting(QDateTime());
    }

    // The expected strings show how positions fall in each group of eight: position 1 is a group's
    // last character and position 8 its first, so positions 8 and 9 give "10000000" then
    // "00000001". With top 16 and two basements, floor -1 sits at position 17, the last character
    // of the third group.
    void floorStringsFromCheckedEntries_data()
    {
        QTest::addColumn<OwnerElevator>("elevator");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QString>("floors");
        QTest::addRow("top 16, two basements: 1 and -1") << slot("16", "2", {}) << QStringList { "1", "-1" }
                                                         << groups({ "00000001", "00000000", "00000001" });
        // With a floor order, a name's place in that order is its position: "1" is the third
        // entry, giving "00000100", and "6" the tenth, giving "00000010" in the second group.
        QTest::addRow("floor order: 1 and 6")
            << slot("64", "0", "-2,-1,1,2,3,4,5,0,0,6") << QStringList { "1", "6" }
            << groups({ "00000100", "00000010" });
        QTest::addRow("position 8 and 9")
            << slot("64", "0", {}) << QStringList { "8", "9" } << groups({ "10000000", "00000001" });
    }
    // Checks the string built from names, then maps it back through the floor table; both lists
    // are sorted because checkedEntries need not give entries in the order they were named.
    void floorStringsFromCheckedEntries()
    {
        QFETCH(OwnerElevator, elevator);
        QFETCH(QStringList, checked);
        QFETCH(QString, floors);
        FloorSet built;
        QVERIFY(floorsFromNames(elevator, checked, &built));
        QCOMPARE(built.text(), floors);
        // And back: the entries the string checks are the floors named.
        const FloorTable table = floorTableOf(elevator);
        QStringList names;
        for (int entry : checkedEntries(table, built))
            names << table.FloorList.at(entry);
        std::sort(checked.begin(), checked.end());
        std::sort(names.begin(), names.end());
        QCOMPARE(names, checked);
    }

    // Top 16 with no basements has no floor 17, so building the set fails and the error must name
    // the floor that was refused.
    void floorNamesNotOfTheElevatorAreRefused()
    {
        FloorSet floors;
        QString error;
        QVERIFY(!floorsFromNames(slot("16", "0", {}), { "17" }, &floors, &error));
        QVERIFY(error.contains(QStringLiteral("17")));
    }

    void floorDisplay_data()
    {
        QTest::addColumn<OwnerElevator>("elevator");
        QTest::addColumn<QStringList>("shown");
        QTest::addRow("top 16, positions 1 16 17")
            << slot("16", "0", {}, groups({ "00000001", "10000000", "00000001" }))
            << QStringList { "1层", "16层", "-1层" };
        // Positions 8 and 9 carry "0" and nothing; position 10 "6"; position 1 "-2".
        QTest::addRow("floor order skips empty and 0") << slot("64", "0", "-2,-1,1,2,3,4,5,0,,6",
            groups({ "10000001", "00000011" })) << QStringList { "-2层", "6层" };
        // Positions 1 and 3 are set, but the order names only two floors, so position 3 has no
        // entry and only 1层 is shown.
        QTest::addRow("order shorter than the string")
            << slot("64", "0", "1,2", groups({ "00000101" })) << QStringList { "1层" };
        // An empty floor text gives no floors and so an empty display list.
        QTest::addRow("no floors") << slot("16", "0", {}, QString()) << QStringList();
    }
    void floorDisplay()
    {
        QFETCH(OwnerElevator, elevator);
        QFETCH(QStringList, shown);
        QCOMPARE(OwnerRegister::floorDisplay(elevator), shown);
    }

    // The week cell lists days Monday first, each followed by a space; the week and both time
    // cells stay empty when the window is off, even with weekdays set, and an inactive owner reads
    // 已注销.
    void listRows_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("window");
        QTest::addColumn<Weekdays>("weekdays");
        QTest::addColumn<QStringList>("cells"); // 注销, 星期, 起始时间, 截止时间
        const Weekdays mondayAndSunday { true, false, false, false, false, false, true };
        const Weekdays everyDay { true, true, true, true, true, true, true };
        QTest::addRow("active, Monday and Sunday")
            << true << true << mondayAndSunday << QStringList { "否", "一 日 ", "08:00:00", "18:00:00" };
        QTest::addRow("cancelled, every day")
            << false << true << everyDay
            << QStringList { "已注销", "一 二 三 四 五 六 日 ", "08:00:00", "18:00:00" };
        QTest::addRow("no window") << true << false << mondayAndSunday << QStringList { "否", "", "", "" };
        QTest::addRow("window, no weekdays")
            << true << true << Weekdays {} << QStringList { "否", "", "08:00:00", "18:00:00" };
    }
    // Owner 12 with a use count of 30 checks the number and count cells in every row besides the
    // four varied ones.
    void listRows()
    {
        QFETCH(bool, active);
        QFETCH(bool, window);
        QFETCH(Weekdays, weekdays);
        QFETCH(QStringList, cells);
        Owner o = fixtureOwner(QStringLiteral("12"));
        o.limits.active = active;
        o.limits.timeWindow = { window, QTime(8, 0), QTime(18, 0) };
        o.limits.weekdays = weekdays;
        o.limits.useCount = 30;
        const ListRow row = listRow(o);
        QCOMPARE(row[NumberColumn], QStringLiteral("12"));
        QCOMPARE(row[CountColumn], QStringLiteral("30"));
        QCOMPARE(
            (QStringList { row[ActiveColumn], row[WeekColumn], row[StartColumn], row[EndColumn] }), cells);
    }

    // The candidate is one past the largest stored number: "1 2 5" gives 6. A shift of -2 on 1 2 3
    // turns candidate 4 into 2; 2 and 3 are taken, so 4 is proposed. With 65535 stored the
    // candidate 65536 is past the card's range, so the lowest free number, 2, is proposed.
    void numberProposals_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<int>("candidateShift"); // added to the list's candidate
        QTest::addColumn<int>("proposal");
        QTest::addRow("empty") << QStringList() << 0 << 1;
        QTest::addRow("1 2 5") << QStringList { "1", "2", "5" } << 0 << 6;
        QTest::addRow("candidate taken since the list was filled")
            << QStringList { "1", "2", "3" } << -2 << 4;
        QTest::addRow("beyond the card's range") << QStringList { "1", "3", "65535" } << 0 << 2;
    }
    // allRows reports the same candidate that numberCandidate computes; NextOwnerNumber both
    // returns the proposal and writes it back into the candidate.
    void numberProposals()
    {
        QFETCH(QStringList, numbers);
        QFETCH(int, candidateShift);
        QFETCH(int, proposal);
        for (const QString& n : numbers)
            QCOMPARE(SaveOwner(fixtureOwner(n), SaveMode::Add), SaveResult::Saved);
        int candidate = 0;
        allRows(&candidate);
        QCOMPARE(candidate, numberCandidate());
        candidate += candidateShift;
        QCOMPARE(NextOwnerNumber(candidate), proposal);
        QCOMPARE(candidate, proposal);
    }

    // Every number a card carries taken: no proposal; the one number freed again is found below
    // the candidate. The look-up walks the numbers' index, never the table.
    void fullRegisterRefusesANewNumber()
    {
        QSqlQuery q(Db::connection());
        QVERIFY(Db::connection().transaction());
        // Fills every number from 1 to kMaxOwnerNumber in a single statement inside one
        // transaction.
        QVERIFY(q.exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO \"UserIcinfo\" (\"卡号\") SELECT i FROM n")
                .arg(kMaxOwnerNumber)));
        QVERIFY(Db::connection().commit());
        int candidate = numberCandidate();
        QCOMPARE(candidate, kMaxOwnerNumber + 1);
        QString error;
        // A full register returns 0 with the error left empty and the candidate untouched; the
        // text shown to the user comes from noFreeNumberText instead.
        QCOMPARE(NextOwnerNumber(candidate, &error), 0);
        QCOMPARE(error, QString());
        QCOMPARE(candidate, kMaxOwnerNumber + 1);
        QCOMPARE(noFreeNumberText(), QStringLiteral("业主卡号1到65535已全部使用，无法添加新的业主!"));
        // DeleteOwner returns the number of rows removed; freeing 40000 makes the proposal fall
        // below the candidate, to that lowest gap.
        QCOMPARE(DeleteOwner(40000), 1);
        QCOMPARE(NextOwnerNumber(candidate), 40000);

        if (Db::connection().driverName() != QLatin1String("QSQLITE"))
            return; // the plan below is SQLite's own
        // Binds one value for each placeholder the lowest-free-number statement takes, with the
        // full range 1 to kMaxOwnerNumber as the bounds.
        QVERIFY(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ")
            + Db::lowestFreeNumberSql(QStringLiteral("UserIcinfo"), QStringLiteral("卡号"))));
        for (const int value : { 1, 1, 1, kMaxOwnerNumber })
            q.addBindValue(value);
        QVERIFY(q.exec());
        // Column 3 of SQLite's query plan holds the detail text; a line starting with SCAN marks a
        // pass over a whole table or index, while SCAN CONSTANT ROW reads no table and is allowed.
        QStringList scans; // every look-up a search through the index; no table read whole
        while (q.next())
            if (q.value(3).toString().startsWith(QStringLiteral("SCAN"))
                && q.value(3).toString() != QLatin1String("SCAN CONSTANT ROW"))
                scans << q.value(3).toString();
        QCOMPARE(scans, QStringList());
    }

    // Each row names the field to spoil, the bad value, and a piece of text the refusal's message
    // must contain.
    void refusedSaves_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addRow("number 0") << "number"
                                  << "0"
                                  << "卡号";
        QTest::addRow("number 65536") << "number"
                                      << "65536"
                                      << "卡号";
        QTest::addRow("number not digits") << "number"
                                           << "12a"
                                           << "卡号";
        QTest::addRow("number empty") << "number"
                                      << ""
                                      << "卡号";
        QTest::addRow("count 10000") << "count"
                                     << "10000"
                                     << "有效次数";
        QTest::addRow("count negative") << "count"
                                        << "-1"
                                        << "有效次数";
        QTest::addRow("start 25 o'clock") << "start"
                                          << "25:00:00"
                                          << "起始时间";
        // 4294967296 is 2^32, one past the largest value 32 bits can hold.
        QTest::addRow("password beyond 32 bits") << "password"
                                                 << "4294967296"
                                                 << "乘梯密码";
        QTest::addRow("password not digits") << "password"
                                             << "12 34"
                                             << "乘梯密码";
        QTest::addRow("room 65536") << "room"
                                    << "65536"
                                    << "门牌号";
        // Four characters are not a whole floor string, so the text is refused as it is parsed and
        // never reaches the save.
        QTest::addRow("floor string short") << "floors"
                                            << "0101"
                                            << "楼层";
        QTest::addRow("no elevator") << "elevator"
                                     << ""
                                     << "请为此用户添加可用电梯!";
    }
    // Owner 7 starts valid, with a window and every weekday set, so only the spoiled field can
    // cause the refusal.
    void refusedSaves()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Owner o = fixtureOwner(QStringLiteral("7"));
        o.limits.timeWindow = { true, QTime(8, 0), QTime(18, 0) };
        o.limits.weekdays = { true, true, true, true, true, true, true };
        if (field == QLatin1String("number"))
            o.number = numberFromText(value);
        else if (field == QLatin1String("count"))
            o.limits.useCount = value.toInt();
        else if (field == QLatin1String("start"))
            o.limits.timeWindow.start = ParseTimeText(value);
        else if (field == QLatin1String("end"))
            o.limits.timeWindow.end = ParseTimeText(value);
        else if (field == QLatin1String("password"))
            o.password = optionalLongNumberFromText(value);
        else if (field == QLatin1String("room"))
            o.elevators[0].roomNumber = value;
        else if (field != QLatin1String("floors"))
            o.elevators[0] = OwnerElevator();
        QString error;
        // A floor text that is no floor set is refused as it is read.
        if (field == QLatin1String("floors") && !floorsFromText(value, &o.elevators[0].floors, &error)) {
            QVERIFY2(error.contains(message), qPrintable(error));
            return;
        }
        QCOMPARE(SaveOwner(o, SaveMode::Add, &error), SaveResult::Refused);
        QVERIFY2(error.contains(message), qPrintable(error));
        // A refused save must leave the table without any row.
        QCOMPARE(ownerRowCount(), 0);
    }

    void savedColumnsReadBack()
    {
        QVERIFY(ElevatorRegister::SaveElevator(fixtureElevator("1", "A梯", "16", "2")));
        // Fixing the clock makes the creation date and time columns known in advance.
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        Owner o = fixtureOwner(QStringLiteral("0042"), QStringLiteral("O'Brien"));
        o.remarks = QStringLiteral("备注");
        o.password = 123;
        o.limits.useCount = 10;
        o.limits.validUntil = QDate(2027, 1, 5);
        o.limits.timeWindow = { true, QTime(8, 0), QTime(18, 30) };
        o.limits.weekdays = { true, false, false, false, false, false, true }; // stored Sunday first
        o.elevators[0].roomNumber = QStringLiteral("0101");
        o.elevators[0].autoValue = QStringLiteral("auto");
        o.elevators[0].basements = 2;
        o.elevators[0].topFloor = 16;
        // Copying slot 1 into slot 3 with another number shows that slots are stored by index:
        // kzqno2 stays empty while the slot-3 columns are filled.
        o.elevators[2] = o.elevators[0]; // slot 3; slot 2 stays empty
        o.elevators[2].number = 9;
        QString error;
        QCOMPARE(SaveOwner(o, SaveMode::Add, &error), SaveResult::Saved);
        QSqlRecord r = storedRow(QStringLiteral("42"));
        const QList<QPair<QString, QString>> expected = {
            { "卡号", "42" },
            { "姓名", "O'Brien" },
            { "住址", "1栋101" },
            { "电话", "13800000000" },
            { "有效次数", "10" },
            { "有效日期", "2027-01-05" },
            { "限制类型", "11" },
            { "收费标准", "" },
            { "收费标志", "0" },
            { "星期限制", "1000001" },
            { "起始时间", "08:00:00" },
            { "截止时间", "18:30:00" },
            { "时段标志", "1" },
            { "创建日期", "2026-03-04" },
            { "创建时间", "05:06:07" },
            { "备注信息", "备注" },
            { "PassNew", "123" },
            { "注销", "1" },
            { "kzqname1", "A梯" },
            { "kzqno1", "1" },
            { "lc1", o.elevators[0].floors->text() },
            { "auto1", "auto" },
            { "地下楼层1", "2" },
            { "顶层楼层1", "16" },
            { "楼层顺序1", "" },
            { "门牌号1", "0101" }, // the digits as typed
            { "kzqno2", "" },
            { "kzqno3", "9" },
            { "门牌号3", "0101" },
        };
        for (const auto& column : expected)
            QCOMPARE(qMakePair(column.first, r.value(column.first).toString()), column);
        // An added owner leaves PayDayTimes empty.
        QVERIFY(r.value(QStringLiteral("PayDayTimes")).toString().isEmpty());

        // No limits: the flags and the window's stand-in times.
        QSqlQuery q(Db::connection());
        // Sets two columns directly so the edit below shows what it writes: 注销 is taken from the
        // new limits, while PayDayTimes keeps 254, a column the edit does not write.
        QVERIFY(q.exec(QStringLiteral("UPDATE \"UserIcinfo\" SET \"注销\" = '0', \"PayDayTimes\" = '254'")));
        o.limits = OwnerLimits();
        o.limits.weekdays = { true, true, true, true, true, true, true }; // ignored without the window
        QCOMPARE(SaveOwner(o, SaveMode::Edit, &error), SaveResult::Saved);
        r = storedRow(QStringLiteral("42"));
        const QList<QPair<QString, QString>> plain = { { "有效次数", "" }, { "有效日期", "" },
            { "限制类型", "00" }, { "星期限制", "0000000" }, { "起始时间", "01:00:00" },
            { "截止时间", "23:59:59" }, { "时段标志", "0" }, { "注销", "0" }, { "PayDayTimes", "254" } };
        for (const auto& column : plain)
            QCOMPARE(qMakePair(column.first, r.value(column.first).toString()), column);
        // The edit replaced the row for 42 rather than adding a second one.
        QCOMPARE(ownerRowCount(), 1);
    }

    void addingATakenNumberIsRefusedEditingAMissingOneAdds()
    {
        QCOMPARE(SaveOwner(fixtureOwner("5"), SaveMode::Add), SaveResult::Saved);
        QString error;
        // The second add of 5 is refused with NumberTaken, and the stored row keeps the first
        // owner's name.
        QCOMPARE(SaveOwner(fixtureOwner("5", "李四"), SaveMode::Add, &error), SaveResult::NumberTaken);
        QCOMPARE(error, QStringLiteral("输入的业主卡号已存在，请重新填写!"));
        QCOMPARE(storedRow("5").value(QStringLiteral("姓名")).toString(), QStringLiteral("张三"));
        // Saving with Edit a number that has no row adds it, giving two owners.
        QCOMPARE(SaveOwner(fixtureOwner("6"), SaveMode::Edit), SaveResult::Saved);
        QCOMPARE(ownerRowCount(), 2);
    }

    void loadLooksUpElevatorsAndCards()
    {
        // Elevator 1 is registered with its own floor order; elevator 77, used by slot 2, is not
        // registered.
        QVERIFY(ElevatorRegister::SaveElevator(fixtureElevator("1", "A梯", "16", "2", "1,2,3")));
        Owner o = fixtureOwner(QStringLiteral("8"));
        o.elevators[1].number = 77; // not in the elevator register
        o.elevators[1].name = QStringLiteral("旧梯");
        o.elevators[1].floors = o.elevators[0].floors;
        QCOMPARE(SaveOwner(o, SaveMode::Add), SaveResult::Saved);
        QSqlQuery q(Db::connection());
        q.prepare(QStringLiteral(
            "INSERT INTO \"用户发卡\" (\"控制器号\", \"卡ID\", \"存储地址\", \"用户ID\", \"备注\") "
            "VALUES (?, ?, ?, ?, ?)"));
        // Owner 8 has three issue rows: the uid A1B2C3D4 appears on elevators 1 and 77, and a
        // second uid on elevator 1; the last row belongs to owner 9.
        const QList<QStringList> issued = { { "1", "A1B2C3D4", "0001", "8", "first" },
            { "77", "A1B2C3D4", "0001", "8", "again" }, { "1", "0000FFFF", "0002", "8", "second" },
            { "1", "12345678", "0003", "9", "other owner" } };
        for (const QStringList& row : issued) {
            for (const QString& v : row)
                q.addBindValue(v);
            QVERIFY(q.exec());
        }

        Owner loaded;
        QVERIFY(LoadOwner(8, loaded));
        QCOMPARE(loaded.elevators[0].name, QStringLiteral("A梯"));
        QCOMPARE(loaded.elevators[0].floorOrder, QStringLiteral("1,2,3"));
        // A slot whose elevator is not in the register loads with an empty name, top floor 64 and
        // no basements, but keeps its stored floors.
        QCOMPARE(loaded.elevators[1].name, QString());
        QCOMPARE(loaded.elevators[1].topFloor, 64);
        QCOMPARE(loaded.elevators[1].basements, 0);
        QCOMPARE(loaded.elevators[1].floors, o.elevators[0].floors);
        QVERIFY(loaded.limits.active);
        // The repeated uid counts once and owner 9's row is left out, so two cards load in the
        // order first issued, each with the remarks of its first row.
        QCOMPARE(loaded.cardCount, 2);
        QCOMPARE(loaded.cards.at(0).uid, QStringLiteral("A1B2C3D4"));
        QCOMPARE(loaded.cards.at(0).remarks, QStringLiteral("first"));
        QCOMPARE(loaded.cards.at(1).uid, QStringLiteral("0000FFFF"));

        // A number no owner has leaves the record as it was.
        QVERIFY(!LoadOwner(99, loaded));
        QCOMPARE(loaded.number, 8);
    }

    // Search matches whole values: 王五 finds owners 1 and 3 but not 王五六, and 1栋 finds nothing
    // although the fixture's address starts with it.
    void searchIsExactAndDeleteRemovesOneOwner()
    {
        QCOMPARE(SaveOwner(fixtureOwner("1", "王五"), SaveMode::Add), SaveResult::Saved);
        QCOMPARE(SaveOwner(fixtureOwner("2", "王五六"), SaveMode::Add), SaveResult::Saved);
        QCOMPARE(SaveOwner(fixtureOwner("3", "王五"), SaveMode::Add), SaveResult::Saved);
        auto numbers = [](const QVector<ListRow>& rows) {
            QStringList out;
            for (const ListRow& r : rows)
                out << r[NumberColumn];
            return out;
        };
        QCOMPARE(numbers(search(ByName, QStringLiteral("王五"))), (QStringList { "1", "3" }));
        QCOMPARE(numbers(search(ByNumber, QStringLiteral("2"))), QStringList { "2" });
        QCOMPARE(numbers(search(ByAddress, QStringLiteral("1栋"))), QStringList());
        // DeleteOwner reports the rows removed, so a second delete of the same number gives 0.
        QCOMPARE(DeleteOwner(3), 1);
        QCOMPARE(DeleteOwner(3), 0);
        QCOMPARE(numbers(allRows()), (QStringList { "1", "2" }));
    }
};

// Runs the tests under a console application, with no GUI.
QTEST_GUILESS_MAIN(TestOwnerRegister)
#include "tst_owner_register.moc"
