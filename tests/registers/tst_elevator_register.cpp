#include "TestDatabase.h"
#include "db/Database.h"
#include "registers/ElevatorRegister.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace ElevatorRegister;

static Elevator elevator(const QString& num, const QString& name = QStringLiteral("A"))
{
    Elevator d = newElevator();
    d.number = optionalNumberFromText(num);
    d.name = name;
    d.publicTime = 99; // saving must replace it with the open time
    return d;
}

static int rowCount()
{
    QSqlQuery q(Db::connection());
    return q.exec(QStringLiteral("SELECT count(*) FROM controlinfo")) && q.next() ? q.value(0).toInt() : -1;
}

// The stored number texts in table order.
static QStringList storedNumbers()
{
    QSqlQuery q(Db::connection());
    QStringList texts;
    q.exec(QStringLiteral("SELECT \"ControlNo\" FROM controlinfo ORDER BY rid"));
    while (q.next())
        texts << q.value(0).toString();
    return texts;
}

class TestElevatorRegister : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    TestDatabase m_db;

private slots:
    void initTestCase() { LC_SKIP_WITHOUT_SERVER(); }
    void init() { QVERIFY(Db::open(m_db.fresh(m_dir.filePath(QStringLiteral("e.db"))))); }
    void cleanup()
    {
        Db::close();
        QFile::remove(m_dir.filePath(QStringLiteral("e.db")));
    }

    void proposals_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<int>("proposal");
        QTest::addRow("empty") << QStringList() << 1;
        QTest::addRow("gap") << QStringList { "1", "2", "4" } << 3;
        QTest::addRow("full") << QStringList { "1", "2", "3" } << 4;
        QTest::addRow("low gap") << QStringList { "2", "3" } << 1;
        QTest::addRow("largest free") << QStringList { "5", "6" } << 3;
    }
    void proposals()
    {
        QFETCH(QStringList, numbers);
        QFETCH(int, proposal);
        for (const QString& n : numbers)
            QVERIFY(SaveElevator(elevator(n, QStringLiteral("E") + n)));
        QCOMPARE(proposeElevatorNumber(), proposal);
    }

    void saveIsKeyedOnTheNumberAndFollowsOpenTime()
    {
        Elevator d = elevator(QStringLiteral("7"), QStringLiteral("o'clock"));
        QVERIFY(addElevator(d));
        d.name = QStringLiteral("renamed");
        d.openTime = 9;
        QVERIFY(SaveElevator(d, 7));
        QCOMPARE(rowCount(), 1);
        Elevator loaded;
        QVERIFY(LoadElevator(numberFromText(QStringLiteral(" 07 ")), loaded));
        QCOMPARE(loaded.name, QStringLiteral("renamed"));
        QCOMPARE(loaded.publicTime, 9);

        // A new number appends and keeps the old row, which then is another elevator: its name
        // may not be taken along.
        d.number = 8;
        QString error;
        QVERIFY(!SaveElevator(d, 7, &error));
        QCOMPARE(error, QStringLiteral("电梯名称已存在，请重新填写!"));
        QCOMPARE(rowCount(), 1);
        d.name = QStringLiteral("second");
        QVERIFY(SaveElevator(d, 7));
        QCOMPARE(rowCount(), 2);

        // Another elevator's number is refused, however it is typed.
        d.number = numberFromText(QStringLiteral("007"));
        QVERIFY(!SaveElevator(d, 8, &error));
        QCOMPARE(error, QStringLiteral("编号为7的电梯已存在，请重新填写!"));
        QVERIFY(!addElevator(d));
        QCOMPARE(rowCount(), 2);
        d.number = numberFromText(QStringLiteral("09"));
        d.name = QStringLiteral("third");
        QVERIFY(addElevator(d));
        QVERIFY(LoadElevator(9, loaded));
        QCOMPARE(loaded.number, 9);
        QCOMPARE(storedNumbers(), QStringList({ "7", "8", "9" })); // plain decimal text

        Elevator untouched = elevator(QStringLiteral("42"));
        QVERIFY(!LoadElevator(99, untouched));
        QCOMPARE(untouched.number, 42);

        QCOMPARE(DeleteElevator(7), 1);
        QCOMPARE(DeleteElevator(7), 0);
        QCOMPARE(rowCount(), 2);
    }

    void proposalStopsAt255()
    {
        QVERIFY(Db::connection().transaction());
        QSqlQuery q(Db::connection());
        for (int n = 1; n <= 255; ++n)
            QVERIFY(q.exec(QStringLiteral("INSERT INTO controlinfo (\"ControlNo\") VALUES ('%1')").arg(n)));
        QVERIFY(Db::connection().commit());
        QCOMPARE(proposeElevatorNumber(), 0);
        QVERIFY(q.exec(QStringLiteral("DELETE FROM controlinfo WHERE \"ControlNo\" = '200'")));
        QCOMPARE(proposeElevatorNumber(), 200);
    }

    void namesAreUnique_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("editedNumber"); // empty: a new elevator
        QTest::addColumn<bool>("saved");
        QTest::addRow("new elevator, taken name") << "Lift"
                                                  << "" << false;
        QTest::addRow("new elevator, taken name with blanks") << " Lift "
                                                              << "" << false;
        QTest::addRow("edit to another's name") << "Lift"
                                                << "2" << false;
        QTest::addRow("edit keeping its own name") << "Other"
                                                   << "2" << true;
        QTest::addRow("new elevator, free name") << "lift"
                                                 << "" << true;
    }
    void namesAreUnique()
    {
        QFETCH(QString, name);
        QFETCH(QString, editedNumber);
        QFETCH(bool, saved);
        QVERIFY(addElevator(elevator(QStringLiteral("1"), QStringLiteral("Lift"))));
        QVERIFY(addElevator(elevator(QStringLiteral("2"), QStringLiteral("Other"))));
        Elevator d = elevator(editedNumber.isEmpty() ? QStringLiteral("3") : editedNumber, name);
        d.openTime = 9;
        QString error;
        QCOMPARE(SaveElevator(d, optionalNumberFromText(editedNumber), &error), saved);
        QCOMPARE(error, saved ? QString() : QStringLiteral("电梯名称已存在，请重新填写!"));
        QCOMPARE(rowCount(), editedNumber.isEmpty() && saved ? 3 : 2);
        Elevator stored;
        QVERIFY(LoadElevator(2, stored));
        QCOMPARE(stored.openTime, saved && !editedNumber.isEmpty() ? 9 : 5);
    }

    void duplicatesOfAnOlderFileAreReported()
    {
        QSqlQuery q(Db::connection());
        // Written before names were unique; "07" is elevator 7 as well.
        for (const char* row :
            { "('7', 'A栋')", "('3', 'B栋')", "('07', 'C栋')", "('5', 'A栋')", "('6', 'D栋')" })
            QVERIFY(q.exec(QStringLiteral("INSERT INTO controlinfo (\"ControlNo\", \"ControlName\") VALUES ")
                + QString::fromUtf8(row)));
        QCOMPARE(duplicates(),
            QStringList({ QStringLiteral("电梯编号7重复：“A栋”、“C栋”"),
                QStringLiteral("电梯名称“A栋”重复：编号7、编号5") }));
        QCOMPARE(rowCount(), 5);
    }

    // A number an older file keeps with zeros or blanks in front is found by its value, and a
    // save writes it as plain decimal text.
    void aNumberKeptWithLeadingZerosIsFoundByItsValue()
    {
        QSqlQuery q(Db::connection());
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO controlinfo (\"ControlNo\", \"ControlName\", sxtime, dxtime, kzqtime, fkldtime, "
            "\"地下楼层\", \"顶层楼层\", \"公共楼层\", \"楼层顺序\") VALUES (' 012', 'L', '5', '1', '5', "
            "'120', "
            "'0', '64', '0', '')")));
        Elevator d;
        QVERIFY(LoadElevator(12, d));
        QCOMPARE(d.number, 12);
        QVERIFY(!LoadElevator(1, d));
        QVERIFY(SaveElevator(d, 12));
        QCOMPARE(storedNumbers(), QStringList { "12" });
        QCOMPARE(DeleteElevator(12), 1);
        QCOMPARE(rowCount(), 0);
    }

    void searchIsExactAndFirstOnly()
    {
        QVERIFY(SaveElevator(elevator(QStringLiteral("1"), QStringLiteral("Lift"))));
        QSqlQuery q(Db::connection()); // a name held twice, as an older file may hold it
        QVERIFY(q.exec(
            QStringLiteral("INSERT INTO controlinfo (\"ControlNo\", \"ControlName\") VALUES ('2', 'Lift')")));
        QCOMPARE(search(1, QStringLiteral("Lift")).size(), 1);
        QCOMPARE(search(1, QStringLiteral("Lif")).size(), 0);
        QCOMPARE(search(0, QStringLiteral("2")).first().elevator.number, 2);
        QCOMPARE(search(0, QStringLiteral("02")).first().elevator.number, 2);
        QCOMPARE(search(0, QStringLiteral("2x")).size(), 0);
    }

    void refusedLayoutsStoreNothing_data()
    {
        QTest::addColumn<QString>("down");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("pub");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("message");
        QTest::addRow("basement text") << "a"
                                       << "10"
                                       << "0"
                                       << ""
                                       << "地下楼层必须是0到64之间的整数!";
        QTest::addRow("top text") << "0"
                                  << "ten"
                                  << "0"
                                  << ""
                                  << "顶层楼层必须是0到64之间的整数!";
        QTest::addRow("too many floors") << "3"
                                         << "62"
                                         << "0"
                                         << ""
                                         << "顶层楼层与地下楼层之和不能超过64!";
        QTest::addRow("public text") << "0"
                                     << "10"
                                     << "x"
                                     << ""
                                     << "公共楼层必须是-64到64之间的整数!";
        QTest::addRow("empty piece") << "0"
                                     << "10"
                                     << "0"
                                     << "1,,2"
                                     << "自定义楼层顺序的第2项“”不是有效的楼层!";
        QTest::addRow("65 pieces") << "0"
                                   << "10"
                                   << "0" << QString(QStringLiteral("1,").repeated(64) + QStringLiteral("1"))
                                   << "自定义楼层顺序最多只能有64层!";
    }
    void refusedLayoutsStoreNothing()
    {
        QFETCH(QString, down);
        QFETCH(QString, top);
        QFETCH(QString, pub);
        QFETCH(QString, order);
        QFETCH(QString, message);
        Elevator d = elevator(QStringLiteral("1"));
        d.basements = numberFromText(down);
        d.topFloor = numberFromText(top);
        d.publicFloor = numberFromText(pub);
        d.floorOrder = order;
        QString error;
        QVERIFY(!SaveElevator(d, &error));
        QCOMPARE(error, message);
        QCOMPARE(rowCount(), 0);
    }

    void floorLists()
    {
        const FloorTable all = floorTableForName(QStringLiteral("所有电梯"));
        QCOMPARE(all.FloorCount, 64);
        QCOMPARE(floorListItems(all).first(), QStringLiteral("1层"));
        QCOMPARE(all.FloorPos.at(63), 64);

        Elevator d = elevator(QStringLiteral("1"), QStringLiteral("B"));
        d.topFloor = 10;
        d.basements = 3;
        QVERIFY(addElevator(d));
        FloorTable t = floorTableForName(QStringLiteral("B"));
        QCOMPARE(floorListItems(t).mid(9), QStringList({ "10层", "-1层", "-2层", "-3层" }));
        QCOMPARE(t.FloorPos.at(10), 11);
        QCOMPARE(t.FloorPos.at(12), 13);

        d = elevator(QStringLiteral("2"), QStringLiteral("C"));
        d.floorOrder = QStringLiteral("1,1,2");
        QVERIFY(addElevator(d));
        t = floorTableForName(QStringLiteral("C"));
        QCOMPARE(floorListItems(t), QStringList({ "1层", "2层" }));
        QCOMPARE(t.FloorPos, QList<int>({ 1, 3 }));

        d = elevator(QStringLiteral("3"), QStringLiteral("D"));
        d.floorOrder = QStringLiteral("-2,-1,1,2,3,4,5,0,0,6,7,8,9,10,11,12,13,14,15,16,17,18");
        QVERIFY(addElevator(d));
        t = floorTableForName(QStringLiteral("D"));
        QCOMPARE(floorListItems(t).size(), 20);
        QCOMPARE(floorListItems(t).mid(17), QStringList({ "18层", "-1层", "-2层" }));
        QCOMPARE(t.FloorPos.at(5), 10); // "6层" is position 10
    }
};

QTEST_GUILESS_MAIN(TestElevatorRegister)
#include "tst_elevator_register.moc"
