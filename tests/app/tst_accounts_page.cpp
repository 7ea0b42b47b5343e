/*
 * Drives the accounts page against a fresh database that holds two accounts: "admin" with password
 * pw1 is an administrator, and "op" with pw2 is an operator. The session is logged in as admin.
 * Each test types into the page's edits and clicks its buttons. It then compares the recorded
 * message boxes, the stored accounts and the account list. Boxes are recorded rather than shown,
 * so every click returns at once and takeRecords yields the boxes it raised, in order. The page is
 * rebuilt in init and dropped in cleanup before the database closes.
 */
#include "AppTestSupport.h"

#include "app/AccountsPage.h"
#include "app/AdminCheck.h"
#include "app/PlaceholderLineEdit.h"
#include "db/Accounts.h"
#include "registers/Session.h"

#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QString kNotice = QStringLiteral("提示");
const QString kWarning = QStringLiteral("警告");

// One line per top-level item: its first column, a slash and its second column, such as
// "admin/管理员", so that whole lists compare as string lists.
QStringList listLines(QTreeWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        lines << list->topLevelItem(i)->text(0) + QLatin1Char('/') + list->topLevelItem(i)->text(1);
    return lines;
}

// The stored rights of the named account, read from Accounts::list; "(none)" when no account has
// that name, which the data rows expect for refused creations.
QString rightsOf(const QString& name)
{
    for (const Account& account : Accounts::list())
        if (account.name == name)
            return account.rights;
    return QStringLiteral("(none)");
}

} // namespace

class TestAccountsPage : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Session m_session;
    std::unique_ptr<AccountsPage> m_page;

    // Looks only among the page's own children, by object name, and returns null when no child has
    // that name.
    template <typename T> T* control(const char* name)
    {
        return m_page->findChild<T*>(QString::fromLatin1(name));
    }
    PlaceholderLineEdit* edit(const char* name) { return control<PlaceholderLineEdit>(name); }
    void click(const char* name) { control<QPushButton>(name)->click(); }

private slots:
    void init()
    {
        QVERIFY(openFreshDatabase(m_dir));
        MessageBox::setRecording(true);
        // These two accounts give the baseline count of 2 that the tests compare against. Rights
        // "1" is listed as 管理员 and "0" as 操作员.
        Accounts::create(QStringLiteral("admin"), QStringLiteral("pw1"), QStringLiteral("1"));
        Accounts::create(QStringLiteral("op"), QStringLiteral("pw2"), QStringLiteral("0"));
        m_session = Session();
        m_session.loginUser = QStringLiteral("admin");
        m_session.loginRights = QStringLiteral("1");
        m_page = std::make_unique<AccountsPage>(m_session);
        m_page->prepareToShow();
    }

    void cleanup()
    {
        // The page is dropped before the database is closed, so it never exists without an open
        // database.
        m_page.reset();
        MessageBox::setRecording(false);
        Db::close();
    }

    // An untouched edit is empty: its hint is only drawn. Passwords never show in clear.
    void placeholders()
    {
        const QList<QPair<const char*, const char*>> hints
            = { { "spSkinEdit2", "当前密码" }, { "spSkinEdit4", "新密码" }, { "spSkinEdit5", "确认新密码" },
                  { "spSkinEdit7", "新帐户名" }, { "spSkinEdit8", "密码" } };
        for (const auto& [name, hint] : hints) {
            QVERIFY(edit(name)->text().isEmpty());
            QCOMPARE(edit(name)->placeholderText(), QString::fromUtf8(hint));
            // Only the new account name edit shows its text in clear; the other four hold
            // passwords.
            const bool password = qstrcmp(name, "spSkinEdit7") != 0;
            QCOMPARE(edit(name)->echoMode(), password ? QLineEdit::Password : QLineEdit::Normal);
        }
    }

    void createAccount_data()
    {
        QTest::addColumn<QString>("name"); // empty: the edit is left untouched
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("rights"); // of the named account afterwards
        QTest::addRow("name untouched") << QString() << "pw9" << false << kWarning << "请输入的用户名!"
                                        << "(none)";
        QTest::addRow("password untouched") << "alice" << QString() << false << kWarning << "密码不能为空！"
                                            << "(none)";
        // Asks for an administrator yet expects op to keep rights "0": a refused creation leaves
        // the existing account unchanged.
        QTest::addRow("existing name") << "op"
                                       << "pw9" << true << kWarning << "输入的用户名已存在，请更改!"
                                       << "0";
        QTest::addRow("operator") << "alice"
                                  << "pw9" << false << kNotice << "新用户创建成功!"
                                  << "0";
        // A name with quotes and a space is stored and listed exactly as typed.
        QTest::addRow("administrator with quote") << "o'neil \"x\""
                                                  << "pw9" << true << kNotice << "新用户创建成功!"
                                                  << "1";
    }

    void createAccount()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, administrator);
        QFETCH(QString, caption);
        QFETCH(QString, message);
        QFETCH(QString, rights);
        edit("spSkinEdit7")->setText(name);
        edit("spSkinEdit8")->setText(password);
        // gly is checked when administrator is set and czy otherwise; the rights column of the
        // data rows follows the same split.
        control<QRadioButton>(administrator ? "gly" : "czy")->setChecked(true);
        click("spSkinButton10");
        // Each click gives exactly one box, whether a warning or the success notice.
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box(caption, message) });
        // Init made two accounts, so a successful creation gives 3 and any refusal leaves 2.
        QCOMPARE(Accounts::list().size(), caption == kNotice ? 3 : 2);
        // With no name there is no account whose rights or list line could be checked.
        if (name.isEmpty())
            return;
        QCOMPARE(rightsOf(name), rights);
        if (caption == kNotice) {
            QVERIFY(Accounts::verifyPassword(name, password));
            const QString line
                = name + (administrator ? QStringLiteral("/管理员") : QStringLiteral("/操作员"));
            // After a creation the list holds exactly one line, the new account with its role,
            // such as "alice/操作员".
            QCOMPARE(listLines(control<QTreeWidget>("zhlist")), QStringList { line });
            QVERIFY(edit("spSkinEdit7")->text().isEmpty() && edit("spSkinEdit8")->text().isEmpty());
        }
    }

    void emptyNameIsRefused()
    {
        // The edit is emptied with clear() here; it is refused just as an untouched edit is.
        edit("spSkinEdit7")->clear();
        click("spSkinButton10");
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> { box(kWarning, QStringLiteral("请输入的用户名!")) });
        QCOMPARE(Accounts::list().size(), 2);
    }

    void changePassword_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("newPassword"); // empty: the edits are left untouched
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("passwordAfter");
        QTest::addRow("wrong current") << "pw9"
                                       << "n1"
                                       << "n1"
                                       << "密码错误!"
                                       << "pw1";
        // Leaving both new-password edits empty gives the empty-password notice and keeps pw1.
        QTest::addRow("new password untouched") << "pw1" << QString() << QString() << "密码不能为空！"
                                                << "pw1";
        QTest::addRow("mismatch") << "pw1"
                                  << "n1"
                                  << "n2"
                                  << "确认密码与新密码不一致!"
                                  << "pw1";
        QTest::addRow("changed") << "pw1"
                                 << "n1"
                                 << "n1"
                                 << "修改成功!"
                                 << "n1";
    }

    void changePassword()
    {
        QFETCH(QString, current);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QFETCH(QString, passwordAfter);
        edit("spSkinEdit2")->setText(current);
        edit("spSkinEdit4")->setText(newPassword);
        edit("spSkinEdit5")->setText(confirm);
        click("spSkinButton3");
        // Every outcome, refusal or success, comes as a notice captioned 提示, unlike the warnings
        // of account creation.
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box(kNotice, message) });
        // passwordAfter is pw1 for every refused change, so this also shows that the refusals
        // wrote nothing.
        QVERIFY(Accounts::verifyPassword(QStringLiteral("admin"), passwordAfter));
        // After a change no password stays in the edits.
        if (message == QStringLiteral("修改成功!"))
            for (const char* name : { "spSkinEdit2", "spSkinEdit4", "spSkinEdit5" })
                QVERIFY(edit(name)->text().isEmpty());
    }

    void listAndDelete()
    {
        const QString quoted = QStringLiteral("o'neil");
        Accounts::create(quoted, QStringLiteral("pw3"), QStringLiteral("1"));
        auto* list = control<QTreeWidget>("zhlist");
        // The list is compared only after switching to the other-accounts tab.
        control<QTabWidget>("spSkinPC1")->setCurrentIndex(AccountsPage::OtherAccountsPage);
        // Lines come in creation order: the two init accounts, then o'neil.
        QCOMPARE(listLines(list),
            (QStringList { QStringLiteral("admin/管理员"), QStringLiteral("op/操作员"),
                QStringLiteral("o'neil/管理员") }));

        // With nothing selected, the delete button raises no box and deletes nothing.
        click("spSkinButton11"); // nothing selected
        QVERIFY(MessageBox::takeRecords().isEmpty());
        QCOMPARE(Accounts::list().size(), 3);

        // Row 0 is admin, the user logged in through m_session, and the page refuses to delete
        // that account.
        list->setCurrentItem(list->topLevelItem(0));
        click("spSkinButton11");
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> { box(kNotice, QStringLiteral("不能删除当前登录用户!")) });
        QCOMPARE(Accounts::list().size(), 3);

        // Row 2 is o'neil: it is deleted without any box, and the apostrophe in the name does not
        // stop the deletion.
        list->setCurrentItem(list->topLevelItem(2));
        click("spSkinButton11");
        QVERIFY(MessageBox::takeRecords().isEmpty());
        QCOMPARE(rightsOf(quoted), QStringLiteral("(none)"));
        QCOMPARE(
            listLines(list), (QStringList { QStringLiteral("admin/管理员"), QStringLiteral("op/操作员") }));
    }

    void operatorCannotCreateOrDelete()
    {
        // The session changes after the page was built; the expected refusals show that the page
        // reads the rights when a button is clicked.
        m_session.loginUser = QStringLiteral("op");
        m_session.loginRights = QStringLiteral("0");
        edit("spSkinEdit7")->setText(QStringLiteral("mallory"));
        click("spSkinButton10");
        control<QTabWidget>("spSkinPC1")->setCurrentIndex(AccountsPage::OtherAccountsPage);
        auto* list = control<QTreeWidget>("zhlist");
        list->setCurrentItem(list->topLevelItem(0));
        click("spSkinButton11");
        // One refusal comes from the create click and one from the delete click; the count of 2
        // shows that mallory was never made.
        QCOMPARE(MessageBox::takeRecords(),
            (QList<MessageBox::Record> { box(kNotice, noRightsText()), box(kNotice, noRightsText()) }));
        QCOMPARE(Accounts::list().size(), 2);
    }
};

QTEST_MAIN(TestAccountsPage)
#include "tst_accounts_page.moc"
