/*
 * Drives the main window over a fresh database holding three accounts: admin and boss with rights
 * "1", and op with rights "0". openForm builds a new Session and MainWindow for a given user and
 * rights and shows the window. Tests reach controls by object name through control<T>. They cover
 * the tab layout, reloading lists after database changes, unique control names, the password
 * guards on the account and factory sub-pages of the local settings, how stored config values
 * appear in controls, and how edits and buttons write them back. Recorded message boxes are
 * compared with what each test expects, and configValue reads the config table directly to see
 * what was saved.
 */
#include "AppTestSupport.h"

#include "app/AdminCheck.h"
#include "app/LocalSettingsTab.h"
#include "app/MainWindow.h"
#include "cards/Records.h"
#include "db/Accounts.h"
#include "db/Settings.h"
#include "registers/Session.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QtTest>

namespace {

// The caption of the information boxes most tests expect.
const QString kNotice = QStringLiteral("提示");

// Reads one column of the config table's first row, quoting the name because most columns are not
// plain identifiers. "(none)" marks a failed query or a missing row, so it cannot be mistaken for
// a stored empty value.
QString configValue(const QString& column)
{
    QSqlQuery q(Db::connection());
    return q.exec(QStringLiteral("SELECT %1 FROM config").arg(Db::quoted(column))) && q.next()
        ? q.value(0).toString()
        : QStringLiteral("(none)");
}

} // namespace

class TestMainForm : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The window is given this session and lives in m_form until cleanup, so the session is kept
    // as a member alongside it.
    Session m_session;
    std::unique_ptr<MainWindow> m_form;

    void openForm(const QString& user, const QString& rights)
    {
        // The session starts over for each window, so no login values from an earlier window carry
        // into this one.
        m_session = Session();
        m_session.loginUser = user;
        m_session.loginRights = rights;
        // Replacing m_form destroys any earlier window before the new one is shown.
        m_form = std::make_unique<MainWindow>(m_session);
        m_form->show();
    }

    template <typename T> T* control(const QString& name) { return controlOf<T>(m_form.get(), name); }
    QTabWidget* subPages() { return control<QTabWidget>(QStringLiteral("spSkinPageControl2")); }
    QWidget* panel(const char* name) { return control<QWidget>(QString::fromLatin1(name)); }
    // Choosing this main tab is what triggers the sub-page selection that shownWindow and the
    // guard tests check.
    void enterLocalSettings()
    {
        control<QTabWidget>(QStringLiteral("mpc"))->setCurrentIndex(MainWindow::LocalSettingsIndex);
    }

private slots:
    void init()
    {
        QVERIFY(openFreshDatabase(m_dir));
        MessageBox::setRecording(true);
        // The accounts exist before any window opens. boss is the only one some tests mark as
        // remembered.
        Accounts::create(QStringLiteral("admin"), QStringLiteral("pw1"), QStringLiteral("1"));
        Accounts::create(QStringLiteral("boss"), QStringLiteral("pw3"), QStringLiteral("1"));
        Accounts::create(QStringLiteral("op"), QStringLiteral("pw2"), QStringLiteral("0"));
    }

    void cleanup()
    {
        // The window is destroyed first, while the database it was opened over is still open.
        m_form.reset();
        MessageBox::setRecording(false);
        Db::close();
    }

    void shownWindow()
    {
        openForm(QStringLiteral("admin"), QStringLiteral("1"));
        QVERIFY(MessageBox::takeRecords().isEmpty());
        // A normal database produces no boxes at start. There are ten tabs in fixed order, and
        // only the help tab is hidden.
        QVERIFY(m_form->windowTitle().startsWith(QStringLiteral("电梯IC卡发卡管理系统 V")));
        auto* tabs = control<QTabWidget>(QStringLiteral("mpc"));
        const QStringList captions = { "读卡信息", "本地配置", "电梯编号", "用户卡", "物业卡", "楼层管控",
            "远程管理", "发卡记录", "乘梯记录", "帮助" };
        QCOMPARE(tabs->count(), captions.size());
        for (int i = 0; i < tabs->count(); ++i) {
            QCOMPARE(tabs->tabText(i), captions.at(i));
            QCOMPARE(tabs->isTabVisible(i), i != MainWindow::HelpIndex);
        }
        // The window opens on the owner tab. Although AccountPage is the current sub-page, no
        // password has been given, so neither guarded panel may be visible.
        QCOMPARE(tabs->currentIndex(), int(MainWindow::OwnerIndex));
        QCOMPARE(subPages()->currentIndex(), int(LocalSettingsTab::AccountPage));
        QCOMPARE(control<QTabWidget>(QStringLiteral("spSkinPC1"))->currentIndex(), 0);
        QCOMPARE(control<QLabel>(QStringLiteral("loginuserp1"))->text(), QStringLiteral("登录用户: admin"));
        QCOMPARE(control<QLabel>(QStringLiteral("dlyhname"))->text(), QStringLiteral("admin"));
        QVERIFY(!panel("spSkinPanel27")->isVisibleTo(m_form.get()));
        QVERIFY(!panel("spSkinPanel8")->isVisibleTo(m_form.get()));

        // Entering the local settings shows the unguarded page.
        enterLocalSettings();
        // Entering local settings moves to FunctionPage without a prompt or a box.
        QCOMPARE(subPages()->currentIndex(), int(LocalSettingsTab::FunctionPage));
        QVERIFY(MessageBox::takeRecords().isEmpty());
    }

    // A list is read when its tab is shown, and read again only after the database changed:
    // by this program or by another workstation sharing the file.
    void listsAreReadAgainAfterAChange()
    {
        // Inserts a property card number through a given connection, so the same helper can write
        // through the program's connection and through a second one.
        const auto addCard = [](QSqlDatabase db, const char* number) {
            return QSqlQuery(db).exec(
                QStringLiteral("INSERT INTO wuyecard (\"卡号\") VALUES ('%1')").arg(QLatin1String(number)));
        };
        QVERIFY(addCard(Db::connection(), "65001"));
        openForm(QStringLiteral("admin"), QStringLiteral("1"));
        auto* tabs = control<QTabWidget>(QStringLiteral("mpc"));
        const QAbstractItemModel* cards = control<QAbstractItemView>(QStringLiteral("wuyelv"))->model();
        // Leaving for the owner tab and returning shows the property tab anew on every call, which
        // is when the list may be read.
        const auto showCards = [&] {
            tabs->setCurrentIndex(MainWindow::OwnerIndex);
            tabs->setCurrentIndex(MainWindow::PropertyIndex);
            return cards->rowCount();
        };
        QCOMPARE(showCards(), 1);

        // The spy counts model resets. Showing the tab again over an unchanged database must cause
        // none.
        QSignalSpy reads(cards, &QAbstractItemModel::modelReset);
        QCOMPARE(showCards(), 1);
        QCOMPARE(reads.count(), 0);

        {
            // A second named connection to the same file writes as another workstation would. The
            // block ends this handle before removeDatabase is called, so no live handle remains.
            QSqlDatabase other
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(Db::filePath());
            QVERIFY(other.open());
            QVERIFY(addCard(other, "65002"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        // The row added through the other connection shows up on the next showing.
        QCOMPARE(showCards(), 2);

        // A change through the program's own connection is picked up as well.
        QVERIFY(addCard(Db::connection(), "65003"));
        QCOMPARE(showCards(), 3);
    }

    // People and tests find controls by name: no name may appear twice in the window.
    void controlNamesAreUnique()
    {
        openForm(QStringLiteral("admin"), QStringLiteral("1"));
        QSet<QString> seen;
        QStringList twice;
        // Qt's own parts of a tab bar carry names too; the dialogs are windows of their own.
        const QStringList qtParts
            = { QStringLiteral("ScrollLeftButton"), QStringLiteral("ScrollRightButton") };
        const QList<QWidget*> children = m_form->findChildren<QWidget*>();
        for (const QWidget* child : children) {
            const QString name = child->objectName();
            // Skips empty names, Qt's internal "qt_" names, the tab bar's scroll buttons, and
            // widgets whose top-level window is not the main window.
            if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || qtParts.contains(name)
                || child->window() != m_form.get())
                continue;
            // A name appearing three times is listed twice, once for each extra occurrence.
            if (seen.contains(name))
                twice << name;
            seen.insert(name);
        }
        // The failure message lists every repeated name.
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QLatin1Char(' '))));
    }

    void operatorIsRefusedGuardedPages_data()
    {
        QTest::addColumn<int>("page");
        QTest::addRow("账户管理") << int(LocalSettingsTab::AccountPage);
        QTest::addRow("出厂设置") << int(LocalSettingsTab::FactoryPage);
    }

    void operatorIsRefusedGuardedPages()
    {
        QFETCH(int, page);
        // An operator choosing either guarded page gets exactly one no-rights box. They are
        // returned to FunctionPage, and both guarded panels stay hidden.
        openForm(QStringLiteral("op"), QStringLiteral("0"));
        enterLocalSettings();
        subPages()->setCurrentIndex(page);
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box(kNotice, noRightsText()) });
        QCOMPARE(subPages()->currentIndex(), int(LocalSettingsTab::FunctionPage));
        QVERIFY(!panel("spSkinPanel27")->isVisibleTo(m_form.get()));
        QVERIFY(!panel("spSkinPanel8")->isVisibleTo(m_form.get()));
    }

    void factoryGuard_data()
    {
        QTest::addColumn<bool>("fromAccounts"); // the page left is 账户管理, else 功能设置
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("entered");
        QTest::addColumn<QString>("message");
        // Only the correct factory password enters. Wrong and empty passwords each show the same
        // error box, and cancelling shows nothing.
        QTest::addRow("right") << false << "kavel3904" << false << true << QString();
        QTest::addRow("wrong") << false << "kavel" << false << false << "密码错误，您没有权限操作!";
        QTest::addRow("empty") << false << QString() << false << false << "密码错误，您没有权限操作!";
        QTest::addRow("cancelled") << false << QString() << true << false << QString();
        QTest::addRow("cancelled, back to 账户管理") << true << QString() << true << false << QString();
    }

    void factoryGuard()
    {
        QFETCH(bool, fromAccounts);
        QFETCH(QString, password);
        QFETCH(bool, cancel);
        QFETCH(bool, entered);
        QFETCH(QString, message);
        openForm(QStringLiteral("admin"), QStringLiteral("1"));
        enterLocalSettings();
        if (fromAccounts) {
            // To start from the account page, the test first enters it with admin's own password;
            // its panel must then be visible.
            answerPasswordPromptLater(QStringLiteral("pw1"));
            subPages()->setCurrentIndex(LocalSettingsTab::AccountPage);
            QVERIFY(panel("spSkinPanel27")->isVisibleTo(m_form.get()));
        }
        const int before = subPages()->currentIndex();

        // The answer, or a cancel, is prepared before setCurrentIndex, because the prompt appears
        // during that call.
        answerPasswordPromptLater(password, cancel);
        subPages()->setCurrentIndex(LocalSettingsTab::FactoryPage);
        const QList<MessageBox::Record> expected = message.isEmpty()
            ? QList<MessageBox::Record>()
            : QList<MessageBox::Record> { box(kNotice, message) };
        QCOMPARE(MessageBox::takeRecords(), expected);
        // On refusal or cancel the sub-page returns to the one that was left, either FunctionPage
        // or AccountPage.
        QCOMPARE(subPages()->currentIndex(), entered ? int(LocalSettingsTab::FactoryPage) : before);
        // LastPage names the page that was left, whether or not the factory page was entered.
        QCOMPARE(m_form->LastPage(), before);
        // The factory panel is visible exactly when the factory page was entered.
        QCOMPARE(panel("spSkinPanel8")->isVisibleTo(m_form.get()), entered);
        // Back on "账户管理" its page shows again, not an empty one.
        QCOMPARE(panel("spSkinPanel27")->isVisibleTo(m_form.get()), fromAccounts && !entered);
    }

    // The prompt checks the password of the user who is logged in, not that of the
    // remembered login, and an empty password never passes.
    void accountGuard_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("entered");
        QTest::addColumn<QString>("message");
        QTest::addRow("own password") << "pw1" << false << true << QString();
        QTest::addRow("remembered user's password") << "pw3" << false << false << "密码错误，您没有权限操作!";
        QTest::addRow("empty") << QString() << false << false << "密码错误，您没有权限操作!";
        QTest::addRow("cancelled") << QString() << true << false << QString();
    }

    void accountGuard()
    {
        QFETCH(QString, password);
        QFETCH(bool, cancel);
        QFETCH(bool, entered);
        QFETCH(QString, message);
        QVERIFY(Accounts::remember(QStringLiteral("boss")));
        openForm(QStringLiteral("admin"), QStringLiteral("1"));
        enterLocalSettings();

        answerPasswordPromptLater(password, cancel);
        subPages()->setCurrentIndex(LocalSettingsTab::AccountPage);
        const QList<MessageBox::Record> expected = message.isEmpty()
            ? QList<MessageBox::Record>()
            : QList<MessageBox::Record> { box(kNotice, message) };
        QCOMPARE(MessageBox::takeRecords(), expected);
        // A refused or cancelled prompt falls back to FunctionPage, the page current after
        // entering local settings.
        QCOMPARE(subPages()->currentIndex(),
            entered ? int(LocalSettingsTab::AccountPage) : int(LocalSettingsTab::FunctionPage));
        QCOMPARE(panel("spSkinPanel27")->isVisibleTo(m_form.get()), entered);
    }

    // Accounts that cannot be read are no wrong password: the prompt shows the database's reason.
    void accountGuardShowsADatabaseError()
    {
        openForm(QStringLiteral("admin"), QStringLiteral("1"));
        enterLocalSettings();
        // Dropping the login table makes the account read fail. Exactly one box must appear, with
        // the database-failure prefix instead of the wrong-password message.
        QVERIFY(QSqlQuery(Db::connection()).exec(QStringLiteral("DROP TABLE login")));

        answerPasswordPromptLater(QStringLiteral("pw1"));
        subPages()->setCurrentIndex(LocalSettingsTab::AccountPage);
        const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.at(0).text.startsWith(QStringLiteral("数据库操作失败：\n读取帐户失败：")),
            qPrintable(boxes.at(0).text));
        QCOMPARE(subPages()->currentIndex(), int(LocalSettingsTab::FunctionPage));
    }

    void settingsAreShown()
    {
        // The values are stored before the window opens; the window must show them all without any
        // box.
        QVERIFY(saveSettings({ { "物业安全级别", "FF" }, { "业主安全级别", "2" }, { "4851协议", "3" },
            { "4852协议", "4" }, { "卡密码类型", "1" }, { "扇区1", "3" }, { "扇区2", "4" }, { "扇区3", "5" },
            { "扇区4", "6" }, { "扇区5", "7" }, { "xqno", "11" }, { "卡密码", "A1B2C3D4E5F6" },
            { "使用记录开关", "关" }, { "黑名单类型", "" }, { "自动充值开关", "开" },
            { "自动修改卡密码", "开" }, { "局域总线IP", "10.0.0.5" }, { "ComPort", "/dev/pts/9" },
            { "OldUserCheck", "7" }, { "UserCheck", "8" }, { "UserLimitedEn", "0" }, { "AdminCheck", "9" },
            { "AdminLimitedEn", "1" }, { "UserEffectDate", "2017-9-12" },
            { "UserLessThanDate", "2100/01/31" } }));
        openForm(QStringLiteral("admin"), QStringLiteral("1"));
        QVERIFY(MessageBox::takeRecords().isEmpty());

        // Pairs each combo box with the index it must show for the stored values. For example, the
        // stored "FF" for 物业安全级别 selects item 1 of spSkinComboBox5.
        const QList<QPair<const char*, int>> choosers
            = { { "spSkinComboBox5", 1 }, { "spSkinComboBox4", 2 }, { "spSkinComboBox3", 3 },
                  { "spSkinComboBox2", 4 }, { "spSkinComboBox6", 1 }, { "spSkinComboBox7", 0 } };
        for (const auto& [name, index] : choosers)
            QCOMPARE(control<QComboBox>(QString::fromLatin1(name))->currentIndex(), index);

        // Most edits show their stored column as text. For example, xqno "11" appears in
        // spSkinEdit13, and 卡密码 appears unchanged in spSkinEdit12.
        const QList<QPair<const char*, const char*>> edits = { { "spSkinEdit1", "3" }, { "spSkinEdit6", "4" },
            { "spSkinEdit9", "5" }, { "spSkinEdit10", "6" }, { "spSkinEdit11", "7" },
            { "spSkinEdit13", "11" }, { "spSkinEdit12", "A1B2C3D4E5F6" }, { "spSkinEdit16", "10.0.0.5" },
            { "spSkinEdit14", "7" }, { "spSkinEdit17", "8" }, { "spSkinEdit18", "9" } };
        for (const auto& [name, text] : edits)
            QCOMPARE(control<QLineEdit>(QString::fromLatin1(name))->text(), QString::fromUtf8(text));

        // Switch columns holding "开" tick their box and "关" unticks it. For example, 自动充值开关 "开"
        // ticks spSkinCheckRadioBox10.
        const QList<QPair<const char*, bool>> ticks = { { "sx1", false }, { "sx2", true },
            { "spSkinCheckRadioBox3", false }, { "spSkinCheckRadioBox10", true }, { "spSkinCheckBox2", true },
            { "spSkinCheckRadioBox2", false }, { "spSkinCheckRadioBox8", true } };
        for (const auto& [name, ticked] : ticks)
            QCOMPARE(control<QCheckBox>(QString::fromLatin1(name))->isChecked(), ticked);

        // Both "2017-9-12", with a one-digit month and day, and "2100/01/31", with slashes, must
        // parse into the date edits.
        QCOMPARE(control<QDateEdit>(QStringLiteral("spSkinDateEdit1"))->date(), QDate(2017, 9, 12));
        QCOMPARE(control<QDateEdit>(QStringLiteral("spSkinDateEdit2"))->date(), QDate(2100, 1, 31));
        QCOMPARE(control<QComboBox>(QStringLiteral("COMEdit2"))->currentText(), QStringLiteral("/dev/pts/9"));
        // lanBusHost follows the stored 局域总线IP as soon as the window opens.
        QCOMPARE(m_form->lanBusHost(), QStringLiteral("10.0.0.5"));
    }

    void propertyCardTypeChoice_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("item");
        QTest::addRow("FF") << "FF" << 1;
        QTest::addRow("empty") << QString() << 1;
        QTest::addRow("not a number") << "x" << 1;
        QTest::addRow("item 3") << "3" << 3;
        QTest::addRow("item 0") << "0" << 0;
    }

    // "FF", an empty value and non-numeric text all select item 1, while a number selects its own
    // item: "3" selects 3. sx1 is ticked only for exactly "0".
    void propertyCardTypeChoice()
    {
        QFETCH(QString, stored);
        QFETCH(int, item);
        QVERIFY(saveSetting(QStringLiteral("物业安全级别"), stored));
        openForm(QStringLiteral("admin"), QStringLiteral("1"));
        QCOMPARE(control<QComboBox>(QStringLiteral("spSkinComboBox5"))->currentIndex(), item);
        QCOMPARE(control<QCheckBox>(QStringLiteral("sx1"))->isChecked(), stored == QLatin1String("0"));
    }

    void communityNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown"); // the edit afterwards
        QTest::addColumn<QString>("stored"); // xqno afterwards
        // Only the save button, spSkinButton46, writes xqno. It refuses an empty edit with its own
        // message.
        QTest::addRow("save") << "12"
                              << "spSkinButton46"
                              << "已保存!"
                              << "12"
                              << "12";
        QTest::addRow("save empty") << QString() << "spSkinButton46"
                                    << "小区号不能为空!" << QString() << "5";
        // Plus and minus only change the edit and never the stored "5". "11" becomes "12", and "0"
        // becomes "-1", since there is no lower bound.
        QTest::addRow("plus") << "11"
                              << "spSkinButton43" << QString() << "12"
                              << "5";
        QTest::addRow("minus below zero") << "0"
                                          << "spSkinButton45" << QString() << "-1"
                                          << "5";
        // Plus or minus on text that is not an integer, including an empty edit, shows the integer
        // message and leaves the edit unchanged.
        QTest::addRow("plus on text") << "1a"
                                      << "spSkinButton43"
                                      << "小区号必须是整数!"
                                      << "1a"
                                      << "5";
        QTest::addRow("minus on empty") << QString() << "spSkinButton45"
                                        << "小区号必须是整数!" << QString() << "5";
    }

    void communityNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        // xqno starts at "5", so a write, or its absence, is visible in the stored column.
        QVERIFY(saveSetting(QStringLiteral("xqno"), QStringLiteral("5")));
        openForm(QStringLiteral("admin"), QStringLiteral("1"));
        auto* edit = control<QLineEdit>(QStringLiteral("spSkinEdit13"));
        edit->setText(typed);
        control<QPushButton>(button)->click();
        const QList<MessageBox::Record> expected = message.isEmpty()
            ? QList<MessageBox::Record>()
            : QList<MessageBox::Record> { box(kNotice, message) };
        QCOMPARE(MessageBox::takeRecords(), expected);
        QCOMPARE(edit->text(), shown);
        QCOMPARE(configValue(QStringLiteral("xqno")), stored);
    }

    // The firmware presets only set controls; the last one keeps the key as typed.
    void presets_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<int>>("items"); // spSkinComboBox4, 5, 6, 7
        QTest::addColumn<QString>("key");
        // The first two presets also put "703815703815" into the key edit; items lists the
        // expected indices of the four combo boxes in the order shown.
        QTest::addRow("V1.08~V1.15") << "spSkinButton17" << QList<int> { 1, 2, 1, 0 } << "703815703815";
        QTest::addRow("V1.20~V1.23") << "spSkinButton35" << QList<int> { 0, 3, 1, 0 } << "703815703815";
        QTest::addRow("V1.30~V1.34") << "spSkinButton40" << QList<int> { 1, 1, 0, 0 } << "ABCDEF";
    }

    void presets()
    {
        QFETCH(QString, button);
        QFETCH(QList<int>, items);
        QFETCH(QString, key);
        // The stored values differ from both the presets and the typed key, so the checks after
        // the click show that no preset wrote to config.
        QVERIFY(saveSettings({ { "黑名单类型", "1" }, { "卡密码", "111111111111" } }));
        openForm(QStringLiteral("admin"), QStringLiteral("1"));
        control<QLineEdit>(QStringLiteral("spSkinEdit12"))->setText(QStringLiteral("ABCDEF"));
        control<QPushButton>(button)->click();
        const QStringList choosers = { QStringLiteral("spSkinComboBox4"), QStringLiteral("spSkinComboBox5"),
            QStringLiteral("spSkinComboBox6"), QStringLiteral("spSkinComboBox7") };
        for (int i = 0; i < choosers.size(); ++i)
            QCOMPARE(control<QComboBox>(choosers.at(i))->currentIndex(), items.at(i));
        QCOMPARE(control<QLineEdit>(QStringLiteral("spSkinEdit12"))->text(), key);
        QCOMPARE(configValue(QStringLiteral("卡密码")), QStringLiteral("111111111111"));
        QCOMPARE(configValue(QStringLiteral("黑名单类型")), QStringLiteral("1"));
    }

    void switchesAreSavedAsTheyAreClicked_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::addRow("自动修改IC卡密码") << "spSkinCheckBox2"
                                          << "自动修改卡密码";
        QTest::addRow("自动充值") << "spSkinCheckRadioBox10"
                                  << "自动充值开关";
    }

    void switchesAreSavedAsTheyAreClicked()
    {
        QFETCH(QString, box);
        QFETCH(QString, column);
        openForm(QStringLiteral("admin"), QStringLiteral("1"));
        auto* tick = control<QCheckBox>(box);
        // A new database leaves each switch unticked. Each click then saves at once: "开" when
        // ticked, "关" when unticked, with no box.
        QVERIFY(!tick->isChecked());
        tick->click();
        QCOMPARE(configValue(column), QStringLiteral("开"));
        tick->click();
        QCOMPARE(configValue(column), QStringLiteral("关"));
        QVERIFY(MessageBox::takeRecords().isEmpty());
    }

    void encryptionWordsTakeDigitsOnly()
    {
        openForm(QStringLiteral("admin"), QStringLiteral("1"));
        for (const QString& name : { QStringLiteral("spSkinEdit14"), QStringLiteral("spSkinEdit17") }) {
            auto* edit = control<QLineEdit>(name);
            // Each edit is cleared first, so only the typed keys count. Letters, the minus sign
            // and the space are refused, leaving "123".
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("1a-2 3"));
            QCOMPARE(edit->text(), QStringLiteral("123"));
        }
    }

    // A database that cannot be read is reported, and the window still opens.
    void databaseErrorsAreShown()
    {
        // Closing the database before the window is built makes every read fail. Each resulting
        // box must carry the warning caption and the database-failure prefix, and the window must
        // still be shown.
        Db::close();
        openForm(QStringLiteral("admin"), QStringLiteral("1"));
        const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
        QVERIFY(boxes.size() >= 2); // the upgrade and the settings
        for (const MessageBox::Record& record : boxes) {
            QCOMPARE(record.caption, QStringLiteral("警告"));
            QVERIFY2(record.text.startsWith(QStringLiteral("数据库操作失败")), qPrintable(record.text));
        }
        QVERIFY(m_form->isVisible());
    }

    void statusBarSaves()
    {
        openForm(QStringLiteral("admin"), QStringLiteral("1"));
        control<QLineEdit>(QStringLiteral("spSkinEdit16"))->setText(QStringLiteral("192.168.1.20"));
        // spSkinButton12 saves the IP edit with one success box. lanBusHost changes at once,
        // without reopening the window.
        control<QPushButton>(QStringLiteral("spSkinButton12"))->click();
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> { box(kNotice, QStringLiteral("保存成功!")) });
        QCOMPARE(configValue(QStringLiteral("局域总线IP")), QStringLiteral("192.168.1.20"));
        QCOMPARE(m_form->lanBusHost(), QStringLiteral("192.168.1.20"));

        // A typed pseudo-terminal path is a port like any other.
        auto* port = control<QComboBox>(QStringLiteral("COMEdit2"));
        port->setFocus();
        port->lineEdit()->setText(QStringLiteral("/dev/pts/4"));
        // Pressing Return in the port combo's line edit saves the typed path to ComPort without
        // any box.
        QTest::keyClick(port->lineEdit(), Qt::Key_Return);
        QCOMPARE(configValue(QStringLiteral("ComPort")), QStringLiteral("/dev/pts/4"));
        QVERIFY(MessageBox::takeRecords().isEmpty());

        // A scan that finds no card issuer leaves the port where cards still go on show.
        control<QPushButton>(QStringLiteral("spSkinButton51"))->click();
        const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].caption, QStringLiteral("信息提示"));
        // After the failed scan, both the shown port and the stored ComPort remain the typed path.
        QCOMPARE(port->currentText(), QStringLiteral("/dev/pts/4"));
        QCOMPARE(configValue(QStringLiteral("ComPort")), QStringLiteral("/dev/pts/4"));
    }
};

// QTEST_MAIN supplies the application object the window needs, then runs every private slot in
// turn.
QTEST_MAIN(TestMainForm)
#include "tst_main_form.moc"
