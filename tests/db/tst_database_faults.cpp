// A database that is missing, empty, held by another program, damaged or without its config
// row: each is reported with its real cause, nothing is created by mistake, and "db upgrade"
// (run by the window's start as well) mends what can be mended and leaves a damaged file alone.

#include "CliRun.h"
#include "app/LoginDialog.h"
#include "app/MainWindow.h"
#include "app/MessageBox.h"
#include "db/Accounts.h"
#include "db/Database.h"
#include "registers/ElevatorRegister.h"
#include "registers/Session.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kLocked = QStringLiteral("数据库正被其他程序锁定，请稍后重试");
const QString kNoConfigRow = QStringLiteral("数据库缺少设置记录（config），请运行 db upgrade 修复");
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

// Overwrites the pages from the first one given to the end with garbage, as a failing disk
// or a program writing into the file would.
bool overwritePages(const QString& path, int firstPage)
{
    const int pageSize = 4096; // SQLite's default
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || f.size() <= qint64(firstPage) * pageSize)
        return false;
    QRandomGenerator random(7);
    QByteArray garbage(int(f.size() - qint64(firstPage) * pageSize), Qt::Uninitialized);
    for (char& c : garbage)
        c = char(random.bounded(256));
    return f.seek(qint64(firstPage) * pageSize) && f.write(garbage) == garbage.size();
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
        // Every connection is closed with its queries gone: Qt has nothing to warn of.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("still in use")));
    }
    void cleanup() { Db::close(); }

    // A file that is not there, and one of no bytes, which SQLite would take for a new database.
    void missingOrEmptyFileIsNeverMadeADatabase_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("empty");
        const QList<QPair<QString, QStringList>> commands = {
            { "settings get", { "settings", "get", "xqno" } },
            { "settings set", { "settings", "set", "xqno", "5" } },
            { "db info", { "db", "info" } },
            { "db upgrade", { "db", "upgrade" } },
            { "elevator list", { "elevator", "list" } },
            { "elevator add", { "elevator", "add", "--name", "A" } },
            { "elevator card", { "elevator", "card", "1" } },
            { "account add", { "account", "add", "x", "--admin" } },
            { "card read", { "card", "read", "--port", "ttyNONE" } },
        };
        for (const bool empty : { false, true })
            for (const auto& c : commands)
                QTest::addRow("%s %s", empty ? "empty" : "missing", qPrintable(c.first))
                    << c.second << QStringLiteral("pw\n") << empty;
    }
    void missingOrEmptyFileIsNeverMadeADatabase()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, input);
        QFETCH(bool, empty);
        const QString path = m_dir.filePath(QStringLiteral("typo3.db"));
        QFile::remove(path);
        if (empty)
            QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        const CliRun run = runCliInProcess(args + QStringList { "--database", path }, input);
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err,
            (empty ? path + QStringLiteral(" 是空的，不是卡数据库；新建数据库请运行 liftcard-cli db init")
                   : QStringLiteral("数据库文件不存在：") + path)
                + QLatin1Char('\n'));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(QFileInfo::exists(path), empty);
        QCOMPARE(QFileInfo(path).size(), 0);
    }

    // "db init" and the window's first start make a database of a missing or an empty file.
    void onlyInitAndTheFirstStartCreate_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("window");
        QTest::addRow("init, missing") << false << false;
        QTest::addRow("init, empty") << true << false;
        QTest::addRow("first start, empty") << true << true;
    }
    void onlyInitAndTheFirstStartCreate()
    {
        QFETCH(bool, empty);
        QFETCH(bool, window);
        if (empty)
            QVERIFY(QFile(m_path).open(QIODevice::WriteOnly));
        if (window)
            QVERIFY(Db::open(m_path)); // as the program's start opens it
        else
            QCOMPARE(runCliInProcess({ "db", "init", "--database", m_path }).status, 0);
        Db::close();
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
            QCOMPARE(run.err, QString(message).replace(QStringLiteral("%1"), m_path) + QLatin1Char('\n'));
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
        QCOMPARE(ElevatorRegister::proposeElevatorNumber(&error), 0);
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
            << "DELETE FROM config" << QStringList { "settings", "get", "xqno" } << kNoConfigRow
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

    // Two elevators of one number where the unique index was lost: the index cannot be made
    // again; what can be mended still is.
    void whatCannotBeMendedIsReported()
    {
        QVERIFY(Db::open(m_path));
        QVERIFY(exec(QStringLiteral("DROP INDEX uniq_1")));
        QVERIFY(exec(QStringLiteral("INSERT INTO controlinfo (ControlNo) VALUES ('3'), ('3')")));
        QVERIFY(exec(QStringLiteral("ALTER TABLE SaveUser DROP COLUMN \"记住标志\"")));
        Db::close();
        const CliRun run = runCliInProcess({ "db", "upgrade", "--database", m_path });
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.contains(QStringLiteral("已为表“SaveUser”补建缺失的列“记住标志”")));
        QCOMPARE(run.err,
            QStringLiteral("无法为表“controlinfo”的“ControlNo”建立唯一索引：“ControlNo”有重复的值\n"
                           "数据库未能完全修复\n"));
    }

    // Garbage over the pages after the first (where the list of tables is), or over the last
    // page alone: the file opens, and its check finds the damage.
    void damagedFileIsToldAsDamaged_data()
    {
        QTest::addColumn<int>("firstPage");
        QTest::addColumn<bool>("opens"); // the list of tables is whole
        QTest::addRow("every page after the first") << 1 << false;
        QTest::addRow("the last page") << -1 << true;
    }
    void damagedFileIsToldAsDamaged()
    {
        QFETCH(int, firstPage);
        QFETCH(bool, opens);
        QVERIFY(Db::open(m_path));
        for (int i = 0; i < 200; ++i)
            QVERIFY(exec(
                QStringLiteral("INSERT INTO controlinfo (ControlNo, ControlName) VALUES ('%1', '%1号梯')")
                    .arg(i + 1)));
        Db::close();
        const int pages = int(QFileInfo(m_path).size() / 4096);
        QVERIFY(overwritePages(m_path, firstPage < 0 ? pages - 1 : firstPage));
        const QString damaged = QStringLiteral("数据库文件已损坏：%1，请从备份恢复").arg(m_path);

        const CliRun run = runCliInProcess({ "db", "upgrade", "--database", m_path });
        QCOMPARE(run.err, damaged + QLatin1Char('\n'));
        QCOMPARE(run.out, QString());
        QCOMPARE(run.status, 1);

        // The program's start refuses to go on with it: it cannot open it, or its check says so.
        QString error;
        QCOMPARE(Db::open(m_path, &error), opens);
        if (!opens) {
            QCOMPARE(error, damaged);
            return;
        }
        // The start goes on; the window's own check, beside it, finds the damage and closes.
        MessageBox::setRecording(true);
        QVERIFY(MainWindow::checkDatabase(nullptr));
        Session session;
        session.loginUser = QStringLiteral("admin");
        {
            MainWindow window(session);
            window.show();
            QTRY_VERIFY(!window.isVisible());
        }
        const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
        QVERIFY(!boxes.isEmpty());
        QCOMPARE(boxes.last(),
            MessageBox::Record(
                { QStringLiteral("警告"), damaged + QStringLiteral("\n程序不能使用这个文件，将退出。") }));
        MessageBox::setRecording(false);
    }

    // The texts of the driver become the cause in the program's words, also where a caller ran
    // a statement that could not be prepared (Qt then says "Parameter count mismatch", or "No
    // query Unable to fetch row" when nothing was bound).
    void driverTextsBecomeTheCause_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("value"); // bound when not null
        QTest::addColumn<QString>("cause");
        QTest::addRow("missing column, value bound to an unprepared statement")
            << QString() << "UPDATE controlinfo SET nosuch = ?"
            << "1"
            << "数据库缺少列“nosuch”";
        QTest::addRow("missing table, nothing bound")
            << QString() << "SELECT * FROM nosuch" << QString() << "数据库缺少表“nosuch”";
        QTest::addRow("duplicate") << "INSERT INTO controlinfo (ControlNo) VALUES ('4')"
                                   << "INSERT INTO controlinfo (ControlNo) VALUES (?)"
                                   << "4"
                                   << "“ControlNo”有重复的值";
        QTest::addRow("full") << "PRAGMA max_page_count = 1"
                              << "INSERT INTO controlinfo (ControlName) VALUES (?)"
                              << QString(100000, QLatin1Char('x')) << "数据库已满或磁盘空间不足";
    }
    void driverTextsBecomeTheCause()
    {
        QFETCH(QString, setup);
        QFETCH(QString, sql);
        QFETCH(QString, value);
        QFETCH(QString, cause);
        QVERIFY(Db::open(m_path));
        QVERIFY(setup.isEmpty() || exec(setup));
        QSqlQuery q(Db::connection());
        q.prepare(sql); // unchecked, as a careless caller would
        if (!value.isNull())
            q.addBindValue(value);
        QVERIFY(!q.exec());
        QCOMPARE(Db::errorText(q.lastError()), cause);
    }

    // Without the config row a card is refused for the row, not for an empty community number.
    void missingConfigRowIsNamed()
    {
        QVERIFY(Db::open(m_path));
        QVERIFY(exec(QStringLiteral("INSERT INTO controlinfo (ControlNo, ControlName) VALUES ('1', 'A')")));
        QVERIFY(exec(QStringLiteral("DELETE FROM config")));
        Db::close();
        const CliRun run = runCliInProcess({ "elevator", "card", "1", "--database", m_path });
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(kNoConfigRow), qPrintable(run.err));
    }
};

QTEST_MAIN(TestDatabaseFaults)
#include "tst_database_faults.moc"
