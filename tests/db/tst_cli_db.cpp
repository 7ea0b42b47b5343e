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
        out.clear();
        QCOMPARE(cli({ "db", "info", "--database", db }, {}, &out, &err), 0);
        QVERIFY(out.contains(QStringLiteral("controlinfo: rid, ControlNo")));
        QVERIFY(out.contains(QStringLiteral("  xqno = 1")));
        QCOMPARE(cli({ "account", "add", "o'neil", "--admin", "--database", db }, QStringLiteral("pw\n"),
                     &out, &err),
            0);
        QCOMPARE(cli({ "account", "add", "o'neil", "--operator", "--database", db }, QStringLiteral("pw\n"),
                     &out, &err),
            1);
        QVERIFY(err.contains(QStringLiteral("已存在")));
        QCOMPARE(cli({ "account", "add", "x", "--database", db }, QStringLiteral("pw\n"), &out, &err), 2);
        err.clear();
        QCOMPARE(
            cli({ "account", "add", "x", "--admin", "--database", db }, QStringLiteral("\n"), &out, &err), 1);
        QCOMPARE(err, QStringLiteral("密码不能为空！\n"));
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
        QCOMPARE(count.value(0).toInt(), 4);
        Db::close();
    }
};

QTEST_GUILESS_MAIN(TestCliDb)
#include "tst_cli_db.moc"
