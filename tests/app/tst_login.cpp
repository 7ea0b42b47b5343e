/*
 * Drives the login dialog from start to finish over a fresh temporary database for each test. Each
 * test creates its accounts through Accounts and builds one or more LoginStart objects, which
 * prepare the dialog. It fills the edits, found by object name, and clicks the login button. It
 * then reads the error label, loginState and the Session. init opens the database and starts
 * recording message boxes, and cleanup undoes both, so every test begins with no accounts and no
 * remembered login. A remembered login is tested across two starts: the first LoginStart goes out
 * of scope before the second is built, and the SaveUser table is read directly.
 */
#include "AppTestSupport.h"

#include "app/LoginDialog.h"
#include "db/Accounts.h"
#include "registers/Session.h"

#include <QCheckBox>
#include <QLabel>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Reads the stored secret of the remembered login straight from the SaveUser table, bypassing the
// dialog, so a test can check what actually reached the database. It returns an empty string when
// the query fails or the table has no row.
QString rememberedSecret()
{
    QSqlQuery q(Db::connection());
    return q.exec(QStringLiteral("SELECT \"密码\" FROM SaveUser")) && q.next() ? q.value(0).toString()
                                                                               : QString();
}

// One start of the login window over the current database.
struct LoginStart {
    // The dialog is given this session, and the tests read the login result from it. It must
    // therefore be declared, and so constructed, before form.
    Session session;
    LoginDialog form { session };

    // prepareToShow runs at construction, so the remembered name, password and check box are
    // already filled when a test first reads them.
    LoginStart() { form.prepareToShow(); }
    // Each accessor looks its control up by object name on every call. A renamed control makes
    // findChild return null, and the test then dereferences it.
    QLineEdit* name() { return form.findChild<QLineEdit*>(QStringLiteral("spSkinEdit1")); }
    QLineEdit* password() { return form.findChild<QLineEdit*>(QStringLiteral("spSkinPasswordEdit1")); }
    QCheckBox* remember() { return form.findChild<QCheckBox*>(QStringLiteral("namecrb")); }
    QString error() { return form.findChild<QLabel*>(QStringLiteral("errorl"))->text(); }
    void login() { form.findChild<QPushButton*>(QStringLiteral("spSkinButton1"))->click(); }
    // Sets all three inputs before clicking, so anything prefilled from a remembered login is
    // overwritten. rememberIt defaults to false, and logging in unticked forgets a remembered
    // login, as uncheckedForgetsTheLogin shows.
    void login(const QString& user, const QString& typed, bool rememberIt = false)
    {
        name()->setText(user);
        password()->setText(typed);
        remember()->setChecked(rememberIt);
        login();
    }
};

} // namespace

// One temporary directory serves every test function. Each init hands it to openFreshDatabase, so
// each function starts over a new database.
class TestLogin : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void init()
    {
        QVERIFY(openFreshDatabase(m_dir));
        // Message boxes are recorded instead of shown, so nothing blocks and a test can compare
        // MessageBox::takeRecords() with the boxes it expects.
        MessageBox::setRecording(true);
    }

    void cleanup()
    {
        MessageBox::setRecording(false);
        // Recording stops before the database closes, so the next init starts from a closed
        // connection.
        Db::close();
    }

    // result is checkPassword's return code, label is the error label after a click, and frmShow
    // is loginState afterwards. The rows show 1 for success, -1 for a wrong password or unknown
    // name, -2 for an empty password, and 0 for an empty name.
    void outcomes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("frmShow");
        // An empty name is the one case with no code, no message and no change of state: result 0,
        // empty label, loginState 0.
        QTest::addRow("empty name") << QString() << "pw1" << 0 << QString() << 0;
        QTest::addRow("empty password") << "admin" << QString() << -2 << "密码不能为空！" << 0;
        QTest::addRow("wrong password") << "admin"
                                        << "pw2" << -1 << "输入的密码错误！" << -1;
        // An unknown name gets the same code and message as a wrong password, so the dialog never
        // tells which names exist.
        QTest::addRow("unknown name") << "nobody"
                                      << "pw1" << -1 << "输入的密码错误！" << -1;
        // A name holding a single quote must fail like any unknown name, not break the account
        // lookup.
        QTest::addRow("quote in name") << "o'neil"
                                       << "pw1" << -1 << "输入的密码错误！" << -1;
        QTest::addRow("success") << "admin"
                                 << "pw1" << 1 << QString() << 1;
    }

    // Each row is checked on two separate dialogs: once by calling checkPassword directly, once by
    // clicking. That way the first check cannot leave session values or labels behind for the
    // second.
    void outcomes()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, result);
        QFETCH(QString, label);
        QFETCH(int, frmShow);
        // The admin account is created here rather than in init, because
        // firstStartCreatesAdministrator needs a database with no accounts.
        QCOMPARE(Accounts::create(QStringLiteral("admin"), QStringLiteral("pw1"), QStringLiteral("1")),
            Accounts::CreateResult::Created);

        LoginStart start;
        start.name()->setText(name);
        start.password()->setText(password);
        QCOMPARE(start.form.checkPassword(), result);

        LoginStart clicked;
        clicked.login(name, password);
        QCOMPARE(clicked.error(), label);
        QCOMPARE(clicked.form.loginState(), frmShow);
        // boxes holds everything recorded since init, from both dialogs. A successful login must
        // have produced exactly the backup reminder; a failed one, nothing.
        const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
        if (result == 1) {
            QCOMPARE(clicked.session.loginUser, name);
            QCOMPARE(clicked.session.loginRights, QStringLiteral("1"));
            QCOMPARE(boxes,
                QList<MessageBox::Record> { box(QStringLiteral("提示"), LoginDialog::backupReminderText()) });
            // The comparison above calls backupReminderText on both sides, so it cannot notice a
            // change to that text. Pinning its first line here does.
            QVERIFY(LoginDialog::backupReminderText().startsWith(
                QStringLiteral("为防止数据丢失，请定期做好备份！！\n")));
        } else {
            QVERIFY(clicked.session.loginUser.isEmpty());
            QVERIFY(boxes.isEmpty());
        }
    }

    // A failed attempt as the administrator leaves no rights behind for the operator who
    // then logs in.
    void rightsAreThoseOfTheUserWhoLogsIn()
    {
        // Return values are not checked here; the logins below fail if either account is missing.
        Accounts::create(QStringLiteral("admin"), QStringLiteral("pw1"), QStringLiteral("1"));
        Accounts::create(QStringLiteral("op"), QStringLiteral("pw2"), QStringLiteral("0"));
        LoginStart start;
        start.login(QStringLiteral("admin"), QStringLiteral("bad"));
        QCOMPARE(start.form.loginState(), -1);
        // After the administrator's failed attempt, the same dialog takes the operator's login.
        // The session must then carry "0" rights, and isAdmin must be false.
        start.login(QStringLiteral("op"), QStringLiteral("pw2"));
        QCOMPARE(start.form.loginState(), 1);
        QCOMPARE(start.session.loginUser, QStringLiteral("op"));
        QCOMPARE(start.session.loginRights, QStringLiteral("0"));
        QVERIFY(!start.session.isAdmin());
    }

    void rememberedLoginAcrossStarts()
    {
        Accounts::create(QStringLiteral("admin"), QStringLiteral("pw1"), QStringLiteral("1"));
        {
            // Scoped so the first dialog is destroyed before the saved row is read and before the
            // second start.
            LoginStart first;
            QVERIFY(first.name()->text().isEmpty());
            first.login(QStringLiteral("admin"), QStringLiteral("pw1"), true);
            QCOMPARE(first.form.loginState(), 1);
        }
        QVERIFY(!rememberedSecret().isEmpty());
        // The remembered secret must be stored, but never as the plain password.
        QVERIFY(!rememberedSecret().contains(QStringLiteral("pw1")));

        LoginStart second;
        QCOMPARE(second.name()->text(), QStringLiteral("admin"));
        QVERIFY(second.remember()->isChecked());
        // The prefilled password differs from the real one, yet one click with it unchanged logs
        // in as admin with rights "1".
        QVERIFY(!second.password()->text().isEmpty());
        QVERIFY(second.password()->text() != QStringLiteral("pw1"));
        second.login(); // one click
        QCOMPARE(second.form.loginState(), 1);
        QCOMPARE(second.session.loginUser, QStringLiteral("admin"));
        QCOMPARE(second.session.loginRights, QStringLiteral("1"));
    }

    // Once the user types into the password edit, only what he typed is checked.
    void typedPasswordReplacesRememberedLogin_data()
    {
        // The three ways a user may begin typing into the prefilled edit: over a full selection,
        // at the end of the existing text, or after one backspace.
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<bool>("backspaceFirst");
        QTest::addRow("typed over the selection") << true << false;
        QTest::addRow("typed after the stand-in") << false << false;
        QTest::addRow("backspace, then typed") << false << true;
    }

    void typedPasswordReplacesRememberedLogin()
    {
        QFETCH(bool, selectAll);
        QFETCH(bool, backspaceFirst);
        Accounts::create(QStringLiteral("admin"), QStringLiteral("pw1"), QStringLiteral("1"));
        // Accounts::remember sets up the remembered login directly, without a first dialog.
        QVERIFY(Accounts::remember(QStringLiteral("admin")));
        LoginStart start;
        QLineEdit* password = start.password();
        password->setFocus();
        if (selectAll)
            password->selectAll();
        else
            password->end(false);
        if (backspaceFirst)
            QTest::keyClick(password, Qt::Key_Backspace);
        QTest::keyClicks(password, QStringLiteral("bad"));
        // Whatever the edit held before, it now holds exactly "bad". The login must then fail with
        // the wrong-password message, so the remembered secret was not used.
        QCOMPARE(password->text(), QStringLiteral("bad"));
        start.login();
        QCOMPARE(start.form.loginState(), -1);
        QCOMPARE(start.error(), QStringLiteral("输入的密码错误！"));
        QVERIFY(start.session.loginUser.isEmpty());
    }

    // Another name does not inherit the remembered login.
    void editedNameDropsRememberedLogin()
    {
        Accounts::create(QStringLiteral("admin"), QStringLiteral("pw1"), QStringLiteral("1"));
        QVERIFY(Accounts::remember(QStringLiteral("admin")));
        LoginStart start;
        // Any typing in the name edit must clear the prefilled password, so the click reports an
        // empty password instead of trying the remembered secret.
        QTest::keyClicks(start.name(), QStringLiteral("x"));
        QVERIFY(start.password()->text().isEmpty());
        start.login();
        QCOMPARE(start.error(), QStringLiteral("密码不能为空！"));
    }

    void uncheckedForgetsTheLogin()
    {
        Accounts::create(QStringLiteral("admin"), QStringLiteral("pw1"), QStringLiteral("1"));
        QVERIFY(Accounts::remember(QStringLiteral("admin")));
        {
            LoginStart first;
            first.login(QStringLiteral("admin"), QStringLiteral("pw1"), false);
            QCOMPARE(first.form.loginState(), 1);
        }
        LoginStart second;
        QVERIFY(second.name()->text().isEmpty());
        QVERIFY(second.password()->text().isEmpty());
        QVERIFY(!second.remember()->isChecked());
    }

    // With no accounts the dialog offers administrator creation through four named controls, and
    // isFirstStart reports it.
    void firstStartCreatesAdministrator()
    {
        LoginStart start;
        QVERIFY(start.form.isFirstStart());
        auto* name = start.form.findChild<QLineEdit*>(QStringLiteral("adminNameEdit"));
        auto* password = start.form.findChild<QLineEdit*>(QStringLiteral("adminPasswordEdit"));
        auto* confirm = start.form.findChild<QLineEdit*>(QStringLiteral("adminConfirmEdit"));
        auto* create = start.form.findChild<QPushButton*>(QStringLiteral("createAdminButton"));

        struct Attempt {
            QString name, password, confirm, error;
        };
        // The refused cases are a blank name (a single space counts as blank), an empty password,
        // and a mismatched confirmation. Each must show its own message, create no account and
        // leave loginState at 0.
        const Attempt refused[] = {
            { QStringLiteral(" "), QStringLiteral("a1"), QStringLiteral("a1"),
                QStringLiteral("请输入管理员帐户名！") },
            { QStringLiteral("boss"), QString(), QString(), QStringLiteral("密码不能为空！") },
            { QStringLiteral("boss"), QStringLiteral("a1"), QStringLiteral("a2"),
                QStringLiteral("两次输入的密码不一致！") },
        };
        // The same edits are reused, so each attempt overwrites all three fields before clicking.
        for (const Attempt& attempt : refused) {
            name->setText(attempt.name);
            password->setText(attempt.password);
            confirm->setText(attempt.confirm);
            create->click();
            QCOMPARE(start.error(), attempt.error);
            QVERIFY(Accounts::isEmpty());
            QCOMPARE(start.form.loginState(), 0);
        }

        // The name "boss" from the last refused attempt stays; only the password and the
        // confirmation are made to match.
        confirm->setText(QStringLiteral("a1"));
        password->setText(QStringLiteral("a1"));
        create->click();
        // Creating the administrator logs in at once with rights "1". The single stored account
        // then verifies with the chosen password.
        QCOMPARE(start.form.loginState(), 1);
        QCOMPARE(start.session.loginUser, QStringLiteral("boss"));
        QCOMPARE(start.session.loginRights, QStringLiteral("1"));
        QCOMPARE(Accounts::list().size(), 1);
        QCOMPARE(Accounts::list().at(0).rights, QStringLiteral("1"));
        QVERIFY(Accounts::verifyPassword(QStringLiteral("boss"), QStringLiteral("a1")));

        // A new start over the same database no longer counts as a first start.
        LoginStart next;
        QVERIFY(!next.form.isFirstStart());
    }
};

// QTEST_MAIN supplies the application object that the widgets need, then runs every private slot
// in turn.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
