// Storage addresses of owner cards in 用户发卡: found for a known card, handed out once per
// controller for a new one, also when two workstations hand them out at the same moment.

#include "TestDatabase.h"
#include "db/Database.h"
#include "registers/StorageAddresses.h"

#include <QSemaphore>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// One 用户发卡 row as text: controller, card UID, storage address and owner id.
struct Row {
    QString controller, uid, address, owner;
};
using Addresses = std::array<QString, 8>;
using Elevators = std::array<std::optional<int>, 8>;

// Binds each row's four values in column order; a failed insert ends the helper and marks the test
// failed.
void insertRows(const QVector<Row>& rows)
{
    for (const Row& r : rows) {
        QSqlQuery q(Db::connection());
        q.prepare(QStringLiteral("INSERT INTO \"用户发卡\" (\"控制器号\", \"卡ID\", \"存储地址\", "
                                 "\"用户ID\") VALUES (?, ?, ?, ?)"));
        for (const QString& v : { r.controller, r.uid, r.address, r.owner })
            q.addBindValue(v);
        QVERIFY(q.exec());
    }
}

// Every row of the table in table order, as "controller uid address owner".
QStringList tableRows(QSqlDatabase db = Db::connection())
{
    QStringList out;
    QSqlQuery q(db);
    // Ordering by rid keeps insertion order, so a row updated in place keeps its position in the
    // expected lists.
    q.exec(QStringLiteral(
        "SELECT \"控制器号\", \"卡ID\", \"存储地址\", \"用户ID\" FROM \"用户发卡\" ORDER BY rid"));
    while (q.next())
        out << QStringList { q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString() }
                   .join(QLatin1Char(' '));
    return out;
}

// Fills slots from the front; the remaining slots stay empty optionals, that is, no elevator.
Elevators elevators(std::initializer_list<std::optional<int>> numbers)
{
    Elevators out;
    std::copy(numbers.begin(), numbers.end(), out.begin());
    return out;
}

// Every slot not given expects FFFF, the text of an empty slot.
Addresses expectedAddresses(std::initializer_list<const char*> given)
{
    std::array<QString, 8> out;
    out.fill(QStringLiteral("FFFF"));
    int s = 0;
    for (const char* a : given)
        out[s++] = QString::fromLatin1(a);
    return out;
}

} // namespace

// Lets QFETCH carry these types as test data columns.
Q_DECLARE_METATYPE(Row)
Q_DECLARE_METATYPE(Addresses)
Q_DECLARE_METATYPE(Elevators)

namespace {

// Hands out addresses for count new cards on its own connection, as a second workstation would.
class Workstation : public QThread {
public:
    // Hands out addresses for count cards with UIDs of the prefix and a six-digit index, such as
    // AA000007, each card on controllers 3 and 5 with the index as owner id.
    Workstation(QString path, QString prefix, int count)
        : m_path(std::move(path))
        , m_prefix(std::move(prefix))
        , m_count(count)
    {
    }
    // Errors collected in the thread and read only after wait() has returned.
    QStringList failures;

protected:
    void run() override
    {
        const QString name = QStringLiteral("workstation-") + m_prefix;
        {
            QString error;
            QSqlDatabase db = Db::openConnection(m_path, name, &error);
            if (!db.isValid()) {
                failures << error;
                return;
            }
            for (int i = 0; i < m_count; ++i) {
                std::array<QString, 8> addresses;
                QString error;
                const QString uid = m_prefix + QString::number(i).rightJustified(6, QLatin1Char('0'));
                if (!StorageAddresses::assign(
                        elevators({ 3, 5 }), uid, QString::number(i), addresses, &error, db))
                    failures << error;
            }
        }
        Db::closeConnection(name);
    }

private:
    QString m_path, m_prefix;
    int m_count;
};

// A second workstation that takes address 0100 of controller 3 and holds its transaction open a
// moment before it commits.
class SlowWorkstation : public QThread {
public:
    explicit SlowWorkstation(QString path)
        : m_path(std::move(path))
    {
    }
    QSemaphore inserted;
    bool committed = false;

protected:
    void run() override
    {
        const QString name = QStringLiteral("slow-workstation");
        {
            QSqlDatabase db = Db::openConnection(m_path, name);
            QSqlQuery q(db);
            // The insert stays inside an uncommitted transaction until the commit below.
            const bool began = db.isValid() && db.transaction()
                && q.exec(QStringLiteral(
                    "INSERT INTO \"用户发卡\" (\"控制器号\", \"卡ID\", \"存储地址\", \"用户ID\") "
                    "VALUES ('3', '99999999', '0100', '9')"));
            // Released whether or not the insert worked, so the waiting test thread is never left
            // blocked.
            inserted.release();
            if (began) {
                // Holds the transaction open while the test thread assigns addresses, so assign
                // must wait for it or see it.
                msleep(300);
                committed = db.commit();
            }
            // The query is finished before the handle goes out of scope and the connection is
            // closed.
            q.finish();
        }
        Db::closeConnection(name);
    }

private:
    QString m_path;
};

} // namespace

class TestStorageAddresses : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    TestDatabase m_db;
    QString m_location;

    QString path() const { return m_location; }

private slots:
    void initTestCase() { LC_SKIP_WITHOUT_SERVER(); }
    void init()
    {
        // Every test starts on a fresh database file.
        m_location = m_db.fresh(m_dir.filePath(QStringLiteral("CardDbase.db")));
        QVERIFY(Db::open(m_location));
    }
    void cleanupTestCase() { Db::close(); }

    void addressText_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        // Addresses are 16-bit numbers written as hex, low byte first: 258 is 0x0102, written
        // 0201, and 256 is 0x0100, written 0001.
        QTest::addRow("first") << 1 << "0100";
        QTest::addRow("second") << 2 << "0200";
        QTest::addRow("low byte first") << 258 << "0201";
        QTest::addRow("256th") << 256 << "0001";
        // FEFF is 0xFFFE written low byte first, so FFFF is never reached as an address.
        QTest::addRow("last") << StorageAddresses::kLastAddress << "FEFF";
    }
    void addressText()
    {
        QFETCH(int, n);
        QFETCH(QString, text);
        QCOMPARE(StorageAddresses::addressText(n), text);
    }

    void assign_data()
    {
        QTest::addColumn<QVector<Row>>("before");
        QTest::addColumn<Elevators>("controllers");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<Addresses>("addresses");
        QTest::addColumn<QStringList>("after");

        // Each row gives the rows already there, the controllers of the eight slots, the card UID,
        // the addresses expected back and the table afterwards; the owner id is always 7.
        QTest::addRow("first card of a controller")
            << QVector<Row> {} << elevators({ 3 }) << "A1B2C3D4" << expectedAddresses({ "0100" })
            << QStringList { "3 A1B2C3D4 0100 7" };
        QTest::addRow("second card") << QVector<Row> { { "3", "11111111", "0100", "1" } } << elevators({ 3 })
                                     << "A1B2C3D4" << expectedAddresses({ "0200" })
                                     << QStringList { "3 11111111 0100 1", "3 A1B2C3D4 0200 7" };
        QTest::addRow("same card re-issued to another owner keeps its address")
            << QVector<Row> { { "3", "A1B2C3D4", "0100", "1" }, { "3", "22222222", "0200", "2" } }
            << elevators({ 3 }) << "A1B2C3D4" << expectedAddresses({ "0100" })
            << QStringList { "3 A1B2C3D4 0100 7", "3 22222222 0200 2" };
        // 0100 is free, yet the next address after the highest one taken, 0300, is handed out.
        QTest::addRow("freed address: the taken one is not handed out twice")
            << QVector<Row> { { "3", "22222222", "0200", "2" } } << elevators({ 3 }) << "A1B2C3D4"
            << expectedAddresses({ "0300" }) << QStringList { "3 22222222 0200 2", "3 A1B2C3D4 0300 7" };
        // Controllers count separately: 3 starts at 0100, 5 gets 0200 after its existing card, and
        // the empty middle slot gets FFFF and no row.
        QTest::addRow("other controllers' cards do not count")
            << QVector<Row> { { "5", "11111111", "0100", "1" } } << elevators({ 3, std::nullopt, 5 })
            << "A1B2C3D4" << expectedAddresses({ "0100", "FFFF", "0200" })
            << QStringList { "5 11111111 0100 1", "3 A1B2C3D4 0100 7", "5 A1B2C3D4 0200 7" };
        QTest::addRow("no elevator: no row")
            << QVector<Row> {} << elevators({}) << "A1B2C3D4" << expectedAddresses({}) << QStringList {};
    }
    void assign()
    {
        QFETCH(QVector<Row>, before);
        QFETCH(Elevators, controllers);
        QFETCH(QString, uid);
        QFETCH(Addresses, addresses);
        QFETCH(QStringList, after);
        insertRows(before);
        std::array<QString, 8> got;
        QString error;
        QVERIFY2(
            StorageAddresses::assign(controllers, uid, QStringLiteral("7"), got, &error), qPrintable(error));
        QCOMPARE(got, addresses);
        QCOMPARE(tableRows(), after);
    }

    void databaseErrorIsReportedAndNothingChanges()
    {
        // With the table gone, assign must fail with the prefixed message and leave got as it was.
        QSqlQuery(Db::connection()).exec(QStringLiteral("DROP TABLE \"用户发卡\""));
        std::array<QString, 8> got;
        got[0] = QStringLiteral("unchanged");
        QString error;
        QVERIFY(!StorageAddresses::assign(
            elevators({ 3 }), QStringLiteral("A1B2C3D4"), QStringLiteral("7"), got, &error));
        QVERIFY(error.startsWith(QStringLiteral("分配存储地址失败：")));
        QCOMPARE(got[0], QStringLiteral("unchanged"));
    }

    void addressTakenMeanwhileByAnotherWorkstationIsNotHandedOutAgain()
    {
        SlowWorkstation other(path());
        other.start();
        // Waits until the other connection has inserted 0100 without committing it.
        other.inserted.acquire();
        std::array<QString, 8> got;
        QString error;
        QVERIFY2(StorageAddresses::assign(
                     elevators({ 3 }), QStringLiteral("A1B2C3D4"), QStringLiteral("7"), got, &error),
            qPrintable(error));
        QVERIFY(other.wait(10000));
        QVERIFY(other.committed);
        // The uncommitted 0100 is not handed out; this card gets 0200, and its row follows the
        // other's in rid order.
        QCOMPARE(got[0], QStringLiteral("0200"));
        QCOMPARE(tableRows(), (QStringList { "3 99999999 0100 9", "3 A1B2C3D4 0200 7" }));
    }

    void twoWorkstationsAtOnceNeverShareAnAddress()
    {
        // 40 cards on two controllers for each of two workstations give 4 × 40 rows, and each
        // controller must end up with 80 distinct addresses.
        constexpr int kCards = 40;
        Workstation a(path(), QStringLiteral("AA"), kCards);
        Workstation b(path(), QStringLiteral("BB"), kCards);
        a.start();
        b.start();
        QVERIFY(a.wait(60000));
        QVERIFY(b.wait(60000));
        QCOMPARE(a.failures, QStringList());
        QCOMPARE(b.failures, QStringList());
        const QStringList rows = tableRows();
        // No card went without its rows, whatever the interleaving of the two threads.
        QCOMPARE(rows.size(), 4 * kCards);
        for (const char* controller : { "3", "5" }) {
            QSet<QString> seen;
            for (const QString& row : rows) {
                const QStringList cells = row.split(QLatin1Char(' '));
                if (cells.at(0) == QLatin1String(controller))
                    seen.insert(cells.at(2));
            }
            QCOMPARE(seen.size(), 2 * kCards); // every card of the controller has its own address
        }
    }
};

QTEST_GUILESS_MAIN(TestStorageAddresses)
#include "tst_storage_addresses.moc"
