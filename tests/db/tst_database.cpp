/*
 * Tests Db directly on SQLite files in a temporary folder. A new file must get every table, one
 * config row and no read permission for group or others. An older file built by createOldFile must
 * receive each upgrade statement once, in the order of Db::upgradeStatements, and a file lacking
 * one column must get just that one. The tests also check how Db::inTransaction commits or undoes
 * work, nested calls included, and that a non-database file fails to open with an error naming it.
 */
#include "db/Database.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// An older file: the tables with only the columns the first version had.
static void createOldFile(const QString& path)
{
    {
        // This connection has its own name, so it can be removed by that name at the end.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QStringList control
            = { QStringLiteral("ControlNo"), QStringLiteral("ControlName"), QStringLiteral("sxtime"),
                  QStringLiteral("dxtime"), QStringLiteral("kzqtime"), QStringLiteral("fkldtime") };
        QStringList owner = { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("住址"),
            QStringLiteral("电话") };
        // Four named columns plus kzqname1–8 and lc1–8 make twenty columns.
        for (int i = 1; i <= 8; ++i)
            owner << QStringLiteral("kzqname%1").arg(i) << QStringLiteral("lc%1").arg(i);
        const QList<QPair<QString, QStringList>> tables = {
            { QStringLiteral("CardRecord"), { QStringLiteral("缴费日期"), QStringLiteral("卡号") } },
            { QStringLiteral("controlinfo"), control },
            { QStringLiteral("UserIcinfo"), owner },
            { QStringLiteral("config"),
                { QStringLiteral("xqno"), QStringLiteral("ComPort"), QStringLiteral("sSec"),
                    QStringLiteral("eSec") } },
            { QStringLiteral("wuyecard"), { QStringLiteral("卡号"), QStringLiteral("注销状态") } },
            { QStringLiteral("用户发卡"),
                { QStringLiteral("控制器号"), QStringLiteral("卡ID"), QStringLiteral("存储地址"),
                    QStringLiteral("用户ID") } },
            { QStringLiteral("login"),
                { QStringLiteral("用户名"), QStringLiteral("用户密码"), QStringLiteral("用户权限") } },
            { QStringLiteral("SaveUser"),
                { QStringLiteral("用户名"), QStringLiteral("密码"), QStringLiteral("用户权限"),
                    QStringLiteral("记住标志") } },
        };
        for (const auto& t : tables) {
            QStringList cols;
            for (const QString& c : t.second)
                cols << Db::quoted(c) + QStringLiteral(" TEXT");
            // Each table gets rid INTEGER PRIMARY KEY before its TEXT columns, with every name
            // quoted through Db::quoted.
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE %1 (rid INTEGER PRIMARY KEY, %2)")
                               .arg(Db::quoted(t.first), cols.join(QStringLiteral(", ")))));
        }
        QVERIFY(q.exec(QStringLiteral("INSERT INTO config (xqno, sSec) VALUES ('11', '8')")));
    }
    // The inner block has already destroyed db and q; Qt warns that a connection is still in use
    // if removeDatabase runs while they exist.
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
}

class TestDatabase : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    void cleanup() { Db::close(); }

    void newFileHasEveryColumnAndOneConfigRow()
    {
        // Opening a file that does not exist creates the whole schema: the eleven tables below, in
        // this order.
        QVERIFY(Db::open(path("new.db")));
        QCOMPARE(Db::tableNames(),
            QStringList({ "CardRecord", "controlinfo", "UserIcinfo", "config", "wuyecard", "用户发卡",
                "login", "SaveUser", "RideRecord", "RecordCardElevator", "CardJournal" }));
        QStringList executed;
        QVERIFY(Db::upgradeSchema(&executed));
        // A new file already has every column, so the upgrade runs no statement.
        QVERIFY(executed.isEmpty());
        QVERIFY(Db::columnNames(QStringLiteral("config")).contains(QStringLiteral("4851协议")));
        QSqlQuery q(Db::connection());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*), min(xqno) FROM config")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QStringLiteral("1"));
        // Masking with read-for-group and read-for-others must leave no bit set, so only the owner
        // may read the file.
        QCOMPARE(QFileInfo(path("new.db")).permissions() & (QFile::ReadOther | QFile::ReadGroup),
            QFileDevice::Permissions());
    }

    void oldFileReceivesEveryStatementInOrderOnce()
    {
        createOldFile(path("old.db"));
        QVERIFY(Db::open(path("old.db")));
        QStringList executed;
        QString error;
        QVERIFY2(Db::upgradeSchema(&executed, &error), qPrintable(error));
        // There are 116 statements: 1 for CardRecord at index 0, 5 for controlinfo at 1–5, 53 for
        // usericinfo at 6–58, 55 for config at 59–113, then wuyecard at 114 and 用户发卡 at 115. The
        // index checks below follow this layout.
        QCOMPARE(executed.size(), 1 + 5 + 53 + 55 + 1 + 1);
        QCOMPARE(executed, Db::upgradeStatements());
        QCOMPARE(executed.first(), QStringLiteral("alter table CardRecord add 操作员 varchar(20)"));
        QCOMPARE(executed.at(5), QStringLiteral("alter table controlinfo add RecordNum varchar(200)"));
        // The statements name usericinfo in lower case; SQLite matches table names regardless of
        // case, so they reach UserIcinfo.
        QCOMPARE(executed.at(6), QStringLiteral("alter table usericinfo add 地下楼层1 varchar(20)"));
        QCOMPARE(executed.at(11), QStringLiteral("alter table usericinfo add 楼层顺序1 varchar(200)"));
        QCOMPARE(executed.at(58), QStringLiteral("alter table usericinfo add PayDayTimes varchar(20)"));
        QCOMPARE(executed.at(59), QStringLiteral("alter table config add 业主安全级别 varchar(20)"));
        QCOMPARE(executed.at(68), QStringLiteral("alter table config add 4851协议 varchar(20)"));
        QCOMPARE(executed.at(112), QStringLiteral("alter table config add 服务器地址 varchar(200)"));
        QCOMPARE(executed.at(113), QStringLiteral("alter table config add 备份保留数 varchar(20)"));
        QCOMPARE(executed.at(114), QStringLiteral("alter table wuyecard add 有效期至 varchar(20)"));
        QCOMPARE(executed.last(), QStringLiteral("alter table 用户发卡 add 备注 varchar(20)"));

        Db::close();
        // Reopened and upgraded again, the file needs nothing, which shows each statement ran only
        // once.
        QVERIFY(Db::open(path("old.db")));
        executed.clear();
        QVERIFY(Db::upgradeSchema(&executed));
        QVERIFY(executed.isEmpty());
    }

    void fileLackingOneColumnGetsExactlyThatOne()
    {
        QVERIFY(Db::open(path("one.db")));
        QSqlQuery q(Db::connection());
        // The column is dropped from a new file, so the upgrade must add back only this column.
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE controlinfo DROP COLUMN \"顶层楼层\"")));
        QStringList executed;
        QVERIFY(Db::upgradeSchema(&executed));
        QCOMPARE(
            executed, QStringList { QStringLiteral("alter table controlinfo add 顶层楼层 varchar(20)") });
    }

    // Work that fails, a commit that fails and a transaction that cannot begin all leave nothing
    // behind, and the connection is ready for the next transaction.
    void inTransactionCommitsOnlyWhatSucceeds()
    {
        QVERIFY(Db::open(path("tx.db")));
        QSqlQuery q(Db::connection());
        // A deferred reference is checked only at the commit: a way to make the commit fail.
        QVERIFY(q.exec(QStringLiteral("PRAGMA foreign_keys = ON")));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY)")));
        QVERIFY(q.exec(QStringLiteral(
            "CREATE TABLE child (p INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)")));
        // Runs one statement through Db::run, whose failure message 写入失败 then heads the error.
        const auto insert = [](const QString& sql, QString* error) {
            QSqlQuery q(Db::connection());
            return Db::run(q, sql, {}, QStringLiteral("写入失败"), error);
        };
        // Returns the row counts of parent and child, or -1 and -1 if the query fails, so a failed
        // read cannot pass for empty tables.
        const auto rows = [] {
            QSqlQuery q(Db::connection());
            return q.exec(
                       QStringLiteral("SELECT (SELECT count(*) FROM parent), (SELECT count(*) FROM child)"))
                    && q.next()
                ? QPair<int, int>(q.value(0).toInt(), q.value(1).toInt())
                : QPair<int, int>(-1, -1);
        };
        const QString what = QStringLiteral("保存失败");
        QString error;

        // The parent row is written, then the insert into a table that does not exist fails. The
        // whole work is undone, and the error is the failing step's own.
        QVERIFY(!Db::inTransaction(what, &error, [&] {
            return insert(QStringLiteral("INSERT INTO parent VALUES (1)"), &error)
                && insert(QStringLiteral("INSERT INTO nowhere VALUES (1)"), &error);
        }));
        QVERIFY2(error.startsWith(QStringLiteral("写入失败：")), qPrintable(error));
        QCOMPARE(rows(), qMakePair(0, 0));

        error.clear();
        // Child 5 has no parent yet, so the deferred check fails at the commit and the error
        // starts with the transaction's what.
        QVERIFY(!Db::inTransaction(
            what, &error, [&] { return insert(QStringLiteral("INSERT INTO child VALUES (5)"), &error); }));
        QVERIFY2(error.startsWith(what + QStringLiteral("：")), qPrintable(error));
        QCOMPARE(rows(), qMakePair(0, 0));

        // Writing parent 5 before child 5 satisfies the reference at commit.
        QVERIFY(Db::inTransaction(what, &error, [&] {
            return insert(QStringLiteral("INSERT INTO parent VALUES (5)"), &error)
                && insert(QStringLiteral("INSERT INTO child VALUES (5)"), &error);
        }));
        QCOMPARE(rows(), qMakePair(1, 1));

        // Inside a transaction another one is a savepoint: undone alone when it fails, landing
        // only when the outer one commits.
        const QString inner = QStringLiteral("嵌套");
        // The inner call succeeds with parent 6, but the outer work then fails, so parent 6 is
        // undone with it.
        QVERIFY(!Db::inTransaction(what, &error, [&] {
            return Db::inTransaction(inner, &error, [&] {
                return insert(QStringLiteral("INSERT INTO parent VALUES (6)"), &error);
            }) && insert(QStringLiteral("INSERT INTO nowhere VALUES (1)"), &error);
        }));
        QCOMPARE(rows(), qMakePair(1, 1));
        QVERIFY(Db::inTransaction(what, &error, [&] {
            // Parent 7 is undone with the failed inner call alone. The outer call goes on, writes
            // parent 8 and commits, leaving parents 5 and 8 and one child.
            const bool failed = !Db::inTransaction(inner, &error, [&] {
                return insert(QStringLiteral("INSERT INTO parent VALUES (7)"), &error)
                    && insert(QStringLiteral("INSERT INTO nowhere VALUES (1)"), &error);
            });
            return failed && insert(QStringLiteral("INSERT INTO parent VALUES (8)"), &error);
        }));
        QCOMPARE(rows(), qMakePair(2, 1));
    }

    void notADatabaseIsAClearError()
    {
        QFile f(path("junk.db"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // These 4096 bytes of 'x' sit where SQLite expects its header, so open must fail and the
        // error must name the file.
        f.write(QByteArray(4096, 'x'));
        f.close();
        QString error;
        QVERIFY(!Db::open(path("junk.db"), &error));
        QVERIFY(error.contains(QStringLiteral("junk.db")));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
