/*
 * Runs liftcard-cli commands against database files in one temporary folder and checks their exit
 * status and exact output. Status 0 means success, 1 means the work was refused, and 2 means the
 * arguments were not accepted. The cli helper takes the words, the text for standard input and two
 * strings for the output; runCliInProcess returns the same as a CliRun. Each database slot makes
 * its own file with db init and then reads it back through Db, Accounts or further commands.
 */
#include "CliRun.h"
#include "db/Accounts.h"
#include "db/Database.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class TestCliDb : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initInfoAndAccount()
    {
        const QString db = m_dir.filePath(QStringLiteral("c.db"));
        QString out, err;
        QCOMPARE(cli({ "db", "init", "--database", db }, {}, &out, &err), 0);
        // Cleared so that text written by init cannot satisfy the two checks on the info output
        // below.
        out.clear();
        QCOMPARE(cli({ "db", "info", "--database", db }, {}, &out, &err), 0);
        QVERIFY(out.contains(QStringLiteral("controlinfo: rid, ControlNo")));
        QVERIFY(out.contains(QStringLiteral("  xqno = 1")));
        // The apostrophe in the name has to come through storage intact, because the password
        // check at the end looks the account up by the same name.
        QCOMPARE(cli({ "account", "add", "o'neil", "--admin", "--database", db }, QStringLiteral("pw\n"),
                     &out, &err),
            0);
        // A second add of an existing name fails with status 1, whatever role it asks for.
        QCOMPARE(cli({ "account", "add", "o'neil", "--operator", "--database", db }, QStringLiteral("pw\n"),
                     &out, &err),
            1);
        QVERIFY(err.contains(QStringLiteral("已存在")));
        // Without a role option the arguments themselves are refused, so the status is 2.
        QCOMPARE(cli({ "account", "add", "x", "--database", db }, QStringLiteral("pw\n"), &out, &err), 2);
        err.clear();
        QCOMPARE(
            cli({ "account", "add", "x", "--admin", "--database", db }, QStringLiteral("\n"), &out, &err), 1);
        QCOMPARE(err, QStringLiteral("密码不能为空！\n"));
        // Only the first add landed: the duplicate, the add without a role and the add with an
        // empty password left no account.
        QCOMPARE(Accounts::list().size(), 1);
        QCOMPARE(Accounts::checkPassword(QStringLiteral("o'neil"), QStringLiteral("pw")), 1);
        Db::close();
    }

    // An older file may hold an elevator name, or an elevator number written two ways, twice:
    // the upgrade names them and leaves every row as it was.
    void upgradeReportsElevatorsHeldTwice()
    {
        const QString db = m_dir.filePath(QStringLiteral("twice.db"));
        QString out, err;
        QCOMPARE(cli({ "db", "init", "--database", db }, {}, &out, &err), 0);
        QSqlQuery q(Db::connection());
        // Worked case: '7' and '07' are one elevator number, held by A栋 and C栋, and A栋 is named
        // for both 7 and 5; this gives exactly the two notices checked below, and 3/B栋 clashes
        // with nothing.
        for (const char* row : { "('7', 'A栋')", "('3', 'B栋')", "('07', 'C栋')", "('5', 'A栋')" })
            QVERIFY(q.exec(QStringLiteral("INSERT INTO controlinfo (ControlNo, ControlName) VALUES ")
                + QString::fromUtf8(row)));
        out.clear();
        QCOMPARE(cli({ "db", "upgrade", "--database", db }, {}, &out, &err), 0);
        QVERIFY2(out.contains(QStringLiteral("注意：电梯编号7重复：“A栋”、“C栋”\n"
                                             "注意：电梯名称“A栋”重复：编号7、编号5\n")),
            qPrintable(out));
        QSqlQuery count(Db::connection()); // the command opened the file anew
        QVERIFY(count.exec(QStringLiteral("SELECT count(*) FROM controlinfo")) && count.next());
        // Four rows were inserted and four are still there, so the upgrade only reports.
        QCOMPARE(count.value(0).toInt(), 4);
        Db::close();
    }

    // db backup writes where it is told or into the backups folder; db restore checks the file
    // first, asks for --yes, and names the copy it took of the database before.
    void backupAndRestore()
    {
        const QString db = m_dir.filePath(QStringLiteral("r.db"));
        const QString copy = m_dir.filePath(QStringLiteral("copy.db"));
        QCOMPARE(runCliInProcess({ "db", "init", "--database", db }).status, 0);
        QCOMPARE(runCliInProcess({ "settings", "set", "xqno", "77", "--database", db }).status, 0);
        CliRun run = runCliInProcess({ "db", "backup", "--output", copy, "--database", db });
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("数据库已备份到 %1\n").arg(copy));
        QCOMPARE(runCliInProcess({ "settings", "set", "xqno", "88", "--database", db }).status, 0);

        // Without --yes the restore stops with status 1 and says how to confirm.
        run = runCliInProcess({ "db", "restore", copy, "--database", db });
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.endsWith(QStringLiteral("（确认请加 --yes）\n")), qPrintable(run.err));
        run = runCliInProcess({ "db", "restore", copy, "--yes", "--database", db });
        QCOMPARE(run.status, 0);
        // Before overwriting r.db, the restore copies it into a backups folder beside it, under a
        // name starting with r-.
        QVERIFY2(run.out.startsWith(QStringLiteral("恢复前的数据库已备份到 %1/backups/r-").arg(m_dir.path())),
            qPrintable(run.out));
        QVERIFY(run.out.endsWith(QStringLiteral("数据库已从 %1 恢复\n").arg(copy)));
        run = runCliInProcess({ "settings", "get", "xqno", "--database", db });
        // This is the value saved before the backup, not the 88 set after it.
        QCOMPARE(run.out, QStringLiteral("77\n"));

        run = runCliInProcess(
            { "db", "restore", db + QStringLiteral(".missing"), "--yes", "--database", db });
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral("文件不存在：%1.missing\n未恢复数据库\n").arg(db));
        // These are usage errors with status 2: restore with no file, --yes given to backup, and
        // --output given to info.
        for (const QStringList& wrong : { QStringList { "db", "restore" },
                 QStringList { "db", "backup", "--yes" }, QStringList { "db", "info", "--output", copy } })
            QCOMPARE(runCliInProcess(wrong).status, 2);
        Db::close();
    }

    void version()
    {
        const CliRun run = runCliInProcess({ "--version" });
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("liftcard-cli %1\n").arg(QStringLiteral(LIFTCARD_VERSION)));
    }
};

QTEST_GUILESS_MAIN(TestCliDb)
#include "tst_cli_db.moc"
