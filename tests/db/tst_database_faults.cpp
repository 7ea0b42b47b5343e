// A database that is missing, held by another program, damaged or without its config row:
// each is reported with its real cause, nothing is created by mistake, and "db upgrade" (run
// by the window's start as well) mends what can be mended.

#include "CliRun.h"
#include "app/LoginDialog.h"
#include "db/Accounts.h"
#include "db/Database.h"
#include "registers/ElevatorRegister.h"
#include "registers/Session.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kLocked = QStringLiteral("数据库正被其他程序使用");
const QStringList kExclusive = { QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"),
    QStringLiteral("BEGIN EXCLUSIVE"), QStringLiteral("UPDATE config SET xqno = xqno") };

// Another program's connection holding a lock on the file: in exclusive locking mode it keeps
// every other connection out, with "BEGIN IMMEDIATE" they may read but not write.
class ForeignLock {
public:
    ForeignLock(const QString& path, const QStringList& statements)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        m_ok = db.open();
        for (const QString& statement : statements)
            m_ok = m_ok && QSqlQuery(db).exec(statement);
    }
    ~ForeignLock()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(kName, false);
            db.rollback();
            db.close();
        }
        QSqlDatabase::removeDatabase(kName);
    }
    bool ok() const { return m_ok; }

private:
    const QString kName = QStringLiteral("foreign");
    bool m_ok = false;
};

bool exec(const QString& sql)
{
    QSqlQuery q(Db::connection());
    if (q.exec(sql))
        return true;
    qWarning("%s", qPrintable(q.lastError().text()));
    return false;
}

} // namespace

class TestDatabaseFaults : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("CardDbase.db"));
        QFile::remove(m_path);
    }
    void cleanup() { Db::close(); }

    void missingFileIsNeverCreated_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("input");
        QTest::addRow("settings get") << QStringList { "settings", "get", "xqno" } << QString();
        QTest::addRow("settings set") << QStringList { "settings", "set", "xqno", "5" } << QString();
        QTest::addRow("db info") << QStringList { "db", "info" } << QString();
        QTest::addRow("db upgrade") << QStringList { "db", "upgrade" } << QString();
        QTest::addRow("elevator list") << QStringList { "elevator", "list" } << QString();
        QTest::addRow("elevator add") << QStringList { "elevator", "add", "--name", "A" } << QString();
        QTest::addRow("elevator card") << QStringList { "elevator", "card", "1" } << QString();
        QTest::addRow("account add") << QStringList { "account", "add", "x", "--admin" }
                                     << QStringLiteral("pw\n");
        QTest::addRow("card read") << QStringList { "card", "read", "--port", "ttyNONE" } << QString();
    }
    void missingFileIsNeverCreated()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, input);
        const QString path = m_dir.filePath(QStringLiteral("typo3.db"));
        const CliRun run = runCliInProcess(args + QStringList { "--database", path }, input);
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral("数据库文件不存在：") + path + QLatin1Char('\n'));
        QVERIFY(run.out.isEmpty());
        QVERIFY(!QFileInfo::exists(path));
    }

    void onlyInitCreates()
    {
        QCOMPARE(runCliInProcess({ "db", "init", "--database", m_path }).status, 0);
        QVERIFY(QFileInfo::exists(m_path));
        QCOMPARE(
            runCliInProcess({ "settings", "get", "xqno", "--database", m_path }).out, QStringLiteral("1\n"));
    }

    void lockedDatabase_data()
    {
        QTest::addColumn<QStringList>("lock");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::addRow("read while held") << kExclusive << QStringList { "settings", "get", "xqno" }
                                         << QStringLiteral("无法打开数据库文件 %1：") + kLocked;
        QTest::addRow("setting while written")
            << QStringList { "BEGIN IMMEDIATE" } << QStringList { "settings", "set", "xqno", "7" }
            << QStringLiteral("保存配置失败：") + kLocked;
        QTest::addRow("elevator while written")
            << QStringList { "BEGIN IMMEDIATE" } << QStringList { "elevator", "add", "--name", "A" }
            << QStringLiteral("保存电梯信息失败：") + kLocked;
    }
    void lockedDatabase()
    {
        QFETCH(QStringList, lock);
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QVERIFY(Db::open(m_path));
        Db::close();
        {
            ForeignLock held(m_path, lock);
            QVERIFY(held.ok());
            const CliRun run = runCliInProcess(args + QStringList { "--database", m_path });
            QCOMPARE(run.status, 1);
            QCOMPARE(run.err, message.arg(m_path) + QLatin1Char('\n'));
            Db::close();
        }
        QCOMPARE(
            runCliInProcess({ "settings", "get", "xqno", "--database", m_path }).out, QStringLiteral("1\n"));
    }

    // A locked database is no first start, and its error is no wrong password.
    void loginOnALockedDatabase()
    {
        QVERIFY(Db::open(m_path));
        QVERIFY(Accounts::create(QStringLiteral("admin"), QStringLiteral("pw"), QStringLiteral("1"))
            == Accounts::CreateResult::Created);
        ForeignLock held(m_path, kExclusive);
        // With the write-ahead log another program cannot take the file exclusively while this
        // connection has it open, and readers are not blocked by writers.
        if (!held.ok())
            QSKIP("the write-ahead log keeps the file readable while another program writes");
        Session session;
        LoginDialog login(session);
        login.prepareToShow();
        QVERIFY(!login.isFirstStart());
        const QString expected = QStringLiteral("数据库操作失败：读取帐户失败：") + kLocked;
        QCOMPARE(login.findChild<QLabel*>(QStringLiteral("errorl"))->text(), expected);

        login.findChild<QLineEdit*>(QStringLiteral("spSkinEdit1"))->setText(QStringLiteral("admin"));
        login.findChild<QLineEdit*>(QStringLiteral("spSkinPasswordEdit1"))->setText(QStringLiteral("pw"));
        QCOMPARE(login.checkPassword(), -3);
        login.findChild<QPushButton*>(QStringLiteral("spSkinButton1"))->click();
        QCOMPARE(login.findChild<QLabel*>(QStringLiteral("errorl"))->text(), expected);
        QCOMPARE(login.loginState(), 0);

        QString error;
        QCOMPARE(ElevatorRegister::ProposeDeviceNo(&error), 0);
        QCOMPARE(error, QStringLiteral("无法提议电梯编号：") + kLocked);
    }

    void damagedDatabase_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("mended"); // a line "db upgrade" prints
        QTest::addRow("table dropped") << "DROP TABLE controlinfo" << QStringList { "elevator", "list" }
                                       << "读取电梯信息失败：数据库缺少表“controlinfo”"
                                       << "已重建缺失的表“controlinfo”";
        QTest::addRow("column renamed") << "ALTER TABLE controlinfo RENAME COLUMN ControlName TO Name"
                                        << QStringList { "elevator", "add", "--name", "A" }
                                        << "保存电梯信息失败：数据库缺少列“ControlName”"
                                        << "已为表“controlinfo”补建缺失的列“ControlName”";
        QTest::addRow("upgrade column dropped")
            << "ALTER TABLE config DROP COLUMN \"局域总线IP\""
            << QStringList { "settings", "get", "局域总线IP" } << "无法读取本地配置：数据库缺少列“局域总线IP”"
            << "alter table config add 局域总线IP varchar(20)";
        QTest::addRow("config row deleted")
            << "DELETE FROM config" << QStringList { "settings", "get", "xqno" }
            << "本地配置记录不存在（db upgrade 可按默认值重建）"
            << "已按默认值重建本地配置记录";
        QTest::addRow("accounts dropped")
            << "DROP TABLE login" << QStringList { "account", "add", "x", "--admin" }
            << "读取帐户失败：数据库缺少表“login”"
            << "已重建缺失的表“login”";
    }
    void damagedDatabase()
    {
        QFETCH(QString, damage);
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QFETCH(QString, mended);
        QVERIFY(Db::open(m_path));
        QVERIFY(exec(damage));
        Db::close();
        const QStringList withPath = args + QStringList { "--database", m_path };
        CliRun run = runCliInProcess(withPath, QStringLiteral("pw\n"));
        QCOMPARE(run.err, message + QLatin1Char('\n'));
        QCOMPARE(run.status, 1);

        run = runCliInProcess({ "db", "upgrade", "--database", m_path });
        QVERIFY2(run.out.split(QLatin1Char('\n')).contains(mended), qPrintable(run.out));
        QCOMPARE(run.status, 0);
        run = runCliInProcess(withPath, QStringLiteral("pw\n"));
        QVERIFY2(run.status == 0, qPrintable(run.err));
        run = runCliInProcess({ "db", "upgrade", "--database", m_path });
        QCOMPARE(run.out, QStringLiteral("数据库已是最新（执行了 0 条升级语句）\n"));
    }

    void whatCannotBeMendedIsReported()
    {
        QVERIFY(Db::open(m_path));
        QVERIFY(exec(QStringLiteral("DROP TABLE SaveUser")));
        QVERIFY(exec(QStringLiteral("CREATE TABLE SaveUser (\"用户名\" TEXT)")));
        Db::close();
        const CliRun run = runCliInProcess({ "db", "upgrade", "--database", m_path });
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.contains(QStringLiteral("已为表“SaveUser”补建缺失的列“记住标志”")));
        QCOMPARE(run.err, QStringLiteral("表“SaveUser”缺少整数键列 rid，无法修复\n数据库未能完全修复\n"));
    }
};

QTEST_MAIN(TestDatabaseFaults)
#include "tst_database_faults.moc"
