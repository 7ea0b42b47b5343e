#include "CliRun.h"
#include "db/Accounts.h"
#include "db/Database.h"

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
};

QTEST_GUILESS_MAIN(TestCliDb)
#include "tst_cli_db.moc"
