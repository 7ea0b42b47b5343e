// A server database seen from one workstation: a connection the server ended is opened again
// by the next action, a change cut off by it leaves nothing behind, a server that is not there is
// said within 5 s, and another workstation's committed change reaches the open list's register.

#include "TestDatabase.h"
#include "cards/Records.h"
#include "db/Database.h"
#include "registers/ElevatorRegister.h"
#include "registers/OwnerRegister.h"
#include "registers/RegisterChanges.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The server ends the program's connection, as a restart of the server does.
bool endProgramConnection()
{
    QSqlQuery q(Db::connection());
    if (!q.exec(QStringLiteral("SELECT pg_backend_pid()")) || !q.next())
        return false;
    const QString pid = q.value(0).toString();
    QString error;
    bool ended = false;
    QSqlDatabase admin
        = Db::openConnection(qEnvironmentVariable("LC_TEST_LOCATION"), QStringLiteral("admin"), &error);
    if (admin.isValid()) {
        QSqlQuery end(admin);
        ended = end.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)) && end.next()
            && end.value(0).toBool();
    }
    Db::closeConnection(QStringLiteral("admin"));
    QTest::qWait(100); // the server closes the socket
    return ended;
}

Owner owner(int number, const QString& name)
{
    Owner o;
    o.number = number;
    o.name = name;
    o.elevators[0].name = QStringLiteral("一号梯");
    o.elevators[0].number = 1;
    o.elevators[0].floors = FloorSet::fromText(QStringLiteral("01").leftJustified(64, QLatin1Char('0')));
    return o;
}

} // namespace

class TestServerConnection : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    TestDatabase m_db;
    QString m_location;

private slots:
    void initTestCase()
    {
        if (!TestDatabase::onServer())
            QSKIP("a server's connection: the run on PostgreSQL only");
        LC_SKIP_WITHOUT_SERVER();
    }
    void init()
    {
        m_location = m_db.fresh(m_dir.filePath(QStringLiteral("unused.db")));
        qputenv("LC_TEST_LOCATION", m_location.toUtf8());
        QVERIFY(Db::open(m_location));
        Elevator e = ElevatorRegister::newElevator();
        e.number = 1;
        e.name = QStringLiteral("一号梯");
        QVERIFY(ElevatorRegister::addElevator(e));
    }
    void cleanup() { Db::close(); }

    void nextActionConnectsAgain()
    {
        QVERIFY(OwnerRegister::SaveOwner(owner(1, QStringLiteral("甲")), SaveMode::Add)
            == OwnerRegister::SaveResult::Saved);
        QVERIFY(endProgramConnection());
        QString error;
        const QVector<qint64> keys = OwnerRegister::allKeys(nullptr, &error);
        QCOMPARE(error, QString());
        QCOMPARE(keys.size(), 1);
        QVERIFY(OwnerRegister::SaveOwner(owner(2, QStringLiteral("乙")), SaveMode::Add, &error)
            == OwnerRegister::SaveResult::Saved);
    }

    // The save that meets the ended connection inside its transaction says so and writes nothing;
    // the action after it works.
    void changeCutOffLeavesNothing()
    {
        const QString what = QStringLiteral("保存失败");
        const QString insert = QStringLiteral("INSERT INTO \"wuyecard\" (\"卡号\") VALUES (?)");
        QString error;
        const bool saved = Db::inTransaction(what, &error, [&] {
            QSqlQuery q(Db::connection());
            return Db::run(q, insert, { QStringLiteral("1") }, what, &error) && endProgramConnection()
                && Db::run(q, insert, { QStringLiteral("2") }, what, &error);
        });
        QVERIFY(!saved);
        QVERIFY2(error.startsWith(QStringLiteral("保存失败：无法连接数据库服务器：")), qPrintable(error));
        QSqlQuery q(Db::connection());
        QVERIFY(
            Db::run(q, QStringLiteral("SELECT count(*) FROM \"wuyecard\""), {}, what, &error) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

    void absentServerIsSaidWithinFiveSeconds()
    {
        Db::close();
        QUrl url(m_location);
        url.setPort(1); // nothing listens there
        QElapsedTimer timer;
        timer.start();
        QString error;
        QVERIFY(!Db::open(url.toString(), &error));
        QVERIFY(timer.elapsed() < 5500);
        QVERIFY2(error.startsWith(QStringLiteral("无法连接数据库服务器：")), qPrintable(error));
    }

    // Desks adding owners at the same moment are each offered the same next number; the unique
    // index refuses all but one, and the others take the next ones.
    void desksAddingAtOnceGetNumbersOfTheirOwn()
    {
        constexpr int kDesks = 6;
        std::vector<std::unique_ptr<QProcess>> desks;
        for (int d = 0; d < kDesks; ++d) {
            auto cli = std::make_unique<QProcess>();
            cli->start(QStringLiteral(LC_BINARY_DIR "/src/cli/liftcard-cli"),
                { QStringLiteral("owner"), QStringLiteral("add"), QStringLiteral("--database"), m_location });
            cli->write(
                QStringLiteral(R"({"Name":"desk%1","Devs":[{"Num":"1","floors":["1"]}]})").arg(d).toUtf8());
            cli->closeWriteChannel();
            desks.push_back(std::move(cli));
        }
        for (auto& cli : desks) {
            QVERIFY(cli->waitForFinished(30000));
            QVERIFY2(cli->exitCode() == 0, cli->readAllStandardError().constData());
        }
        QSqlQuery q(Db::connection());
        QVERIFY(
            q.exec(QStringLiteral("SELECT \"卡号\" FROM \"UserIcinfo\" ORDER BY CAST(\"卡号\" AS INTEGER)")));
        QStringList numbers;
        while (q.next())
            numbers << q.value(0).toString();
        QCOMPARE(numbers, (QStringList { "1", "2", "3", "4", "5", "6" }));
    }

    void anotherWorkstationsChangeIsAnnounced()
    {
        RegisterChanges changes;
        changes.watch();
        QSignalSpy spy(&changes, &RegisterChanges::changed);
        // The program's own change is not announced to itself.
        QVERIFY(OwnerRegister::SaveOwner(owner(1, QStringLiteral("甲")), SaveMode::Add)
            == OwnerRegister::SaveResult::Saved);
        QTest::qWait(200);
        QCOMPARE(spy.count(), 0);
        {
            QSqlDatabase other = Db::openConnection(m_location, QStringLiteral("other"));
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("UPDATE \"UserIcinfo\" SET \"姓名\" = '丙'")));
        }
        Db::closeConnection(QStringLiteral("other"));
        QVERIFY(spy.wait(1000));
        QCOMPARE(spy.first().first().value<RegisterChanges::Register>(), RegisterChanges::Owners);
    }
};

QTEST_GUILESS_MAIN(TestServerConnection)
#include "tst_server_connection.moc"
