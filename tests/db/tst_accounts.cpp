#include "db/Accounts.h"
#include "db/Database.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

static QString storedPassword(const QString& name)
{
    QSqlQuery q(Db::connection());
    q.prepare(QStringLiteral("SELECT \"用户密码\" FROM login WHERE \"用户名\" = ?"));
    q.addBindValue(name);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

static QString rememberedSecret()
{
    QSqlQuery q(Db::connection());
    return q.exec(QStringLiteral("SELECT \"密码\" FROM SaveUser")) && q.next() ? q.value(0).toString()
                                                                               : QString();
}

class TestAccounts : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void init() { QVERIFY(Db::open(m_dir.filePath(QStringLiteral("a.db")))); }
    void cleanup()
    {
        Db::close();
        QFile::remove(m_dir.filePath(QStringLiteral("a.db")));
    }

    void loginOutcomes()
    {
        QVERIFY(Accounts::isEmpty());
        QCOMPARE(Accounts::create(QStringLiteral("admin"), QStringLiteral("pw1"), QStringLiteral("1")),
            Accounts::CreateResult::Created);
        QCOMPARE(Accounts::create(QStringLiteral("op"), QStringLiteral("pw2"), QStringLiteral("0")),
            Accounts::CreateResult::Created);
        QCOMPARE(Accounts::create(QStringLiteral("op"), QStringLiteral("x"), QStringLiteral("0")),
            Accounts::CreateResult::Exists);
        QString rights;
        QCOMPARE(Accounts::checkPassword(QString(), QStringLiteral("pw1"), &rights), 0);
        QCOMPARE(Accounts::checkPassword(QStringLiteral("op"), QString(), &rights), -2);
        QCOMPARE(rights, QStringLiteral("0")); // an existing name gives its rights even on failure
        QCOMPARE(Accounts::checkPassword(QStringLiteral("admin"), QStringLiteral("bad"), &rights), -1);
        QCOMPARE(rights, QStringLiteral("1"));
        QCOMPARE(Accounts::checkPassword(QStringLiteral("nobody"), QStringLiteral("pw1")), -1);
        QCOMPARE(Accounts::checkPassword(QStringLiteral("op"), QStringLiteral("pw2"), &rights), 1);
        QCOMPARE(rights, QStringLiteral("0"));
    }

    // No account may get a password the login would refuse; the old password stays.
    void emptyPasswordIsRefused()
    {
        QString error;
        QCOMPARE(Accounts::create(QStringLiteral("a"), QString(), QStringLiteral("1"), &error),
            Accounts::CreateResult::Refused);
        QCOMPARE(error, QStringLiteral("密码不能为空！"));
        QVERIFY(Accounts::isEmpty());
        Accounts::create(QStringLiteral("a"), QStringLiteral("p"), QStringLiteral("1"));
        error.clear();
        QCOMPARE(
            Accounts::changePassword(QStringLiteral("a"), QStringLiteral("p"), QString(), QString(), &error),
            Accounts::ChangeResult::Refused);
        QCOMPARE(error, QStringLiteral("密码不能为空！"));
        QVERIFY(Accounts::verifyPassword(QStringLiteral("a"), QStringLiteral("p")));
    }

    void passwordsAreStoredHashedAndPlainValuesAreReplaced()
    {
        QVERIFY(Accounts::create(QStringLiteral("a"), QStringLiteral("secret"), QStringLiteral("1"))
            == Accounts::CreateResult::Created);
        QVERIFY(Accounts::isHashed(storedPassword(QStringLiteral("a"))));
        QVERIFY(!storedPassword(QStringLiteral("a")).contains(QStringLiteral("secret")));

        QSqlQuery q(Db::connection());
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO login (\"用户名\", \"用户密码\", \"用户权限\") VALUES ('old', 'plain', '1')")));
        QCOMPARE(Accounts::checkPassword(QStringLiteral("old"), QStringLiteral("wrong")), -1);
        QCOMPARE(storedPassword(QStringLiteral("old")), QStringLiteral("plain"));
        QCOMPARE(Accounts::checkPassword(QStringLiteral("old"), QStringLiteral("plain")), 1);
        QVERIFY(Accounts::isHashed(storedPassword(QStringLiteral("old"))));
        QCOMPARE(Accounts::checkPassword(QStringLiteral("old"), QStringLiteral("plain")), 1);
    }

    void changeListAndRemove()
    {
        Accounts::create(QStringLiteral("o'neil"), QStringLiteral("p"), QStringLiteral("1"));
        Accounts::create(QStringLiteral("b"), QStringLiteral("p"), QStringLiteral("0"));
        QCOMPARE(Accounts::changePassword(
                     QStringLiteral("o'neil"), QStringLiteral("x"), QStringLiteral("n"), QStringLiteral("n")),
            Accounts::ChangeResult::WrongPassword);
        QCOMPARE(Accounts::changePassword(QStringLiteral("o'neil"), QStringLiteral("p"),
                     QStringLiteral("新密码"), QStringLiteral("确认新密码")),
            Accounts::ChangeResult::Mismatch);
        QCOMPARE(Accounts::changePassword(
                     QStringLiteral("o'neil"), QStringLiteral("p"), QStringLiteral("n"), QStringLiteral("n")),
            Accounts::ChangeResult::Changed);
        QVERIFY(Accounts::verifyPassword(QStringLiteral("o'neil"), QStringLiteral("n")));
        const QList<Account> all = Accounts::list();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).name, QStringLiteral("o'neil"));
        QCOMPARE(all.at(1).rights, QStringLiteral("0"));
        QVERIFY(Accounts::remove(QStringLiteral("o'neil")));
        QCOMPARE(Accounts::list().size(), 1);
        QCOMPARE(Accounts::checkPassword(QStringLiteral("o'neil"), QStringLiteral("n")), -1);
    }

    void rememberedLoginKeepsNoPassword()
    {
        Accounts::create(QStringLiteral("a"), QStringLiteral("secret"), QStringLiteral("1"));
        QVERIFY(!Accounts::remembered().present);
        QVERIFY(Accounts::remember(QStringLiteral("a")));
        const Accounts::Remembered r = Accounts::remembered();
        QVERIFY(r.present);
        QCOMPARE(r.name, QStringLiteral("a"));
        QCOMPARE(r.rights, QStringLiteral("1"));
        QVERIFY(!rememberedSecret().contains(QStringLiteral("secret")));
        QVERIFY(Accounts::rememberedTokenValid(QStringLiteral("a")));
        QVERIFY(!Accounts::rememberedTokenValid(QStringLiteral("b")));

        // Changing the password keeps the remembered login working; forgetting ends it.
        QCOMPARE(Accounts::changePassword(
                     QStringLiteral("a"), QStringLiteral("secret"), QStringLiteral("n"), QStringLiteral("n")),
            Accounts::ChangeResult::Changed);
        QVERIFY(Accounts::rememberedTokenValid(QStringLiteral("a")));
        QVERIFY(Accounts::forget());
        QVERIFY(!Accounts::remembered().present);
        QVERIFY(!Accounts::rememberedTokenValid(QStringLiteral("a")));
    }

    void olderRememberedPasswordIsTurnedIntoAToken()
    {
        QSqlQuery q(Db::connection());
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO login (\"用户名\", \"用户密码\", \"用户权限\") VALUES ('old', 'plain', '0')")));
        QVERIFY(
            q.exec(QStringLiteral("INSERT INTO SaveUser (\"用户名\", \"密码\", \"用户权限\", \"记住标志\") "
                                  "VALUES ('old', 'plain', '0', '1')")));
        const Accounts::Remembered r = Accounts::remembered();
        QVERIFY(r.present);
        QVERIFY(!rememberedSecret().contains(QStringLiteral("plain")));
        QVERIFY(Accounts::rememberedTokenValid(QStringLiteral("old")));
        QVERIFY(Accounts::isHashed(storedPassword(QStringLiteral("old"))));
    }
};

QTEST_GUILESS_MAIN(TestAccounts)
#include "tst_accounts.moc"
