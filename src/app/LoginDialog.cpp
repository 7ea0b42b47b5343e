/*
 * The login window, with two pages in one stacked widget: the login page, and the page for
 * creating the first administrator when the accounts are empty. prepareToShow() picks the page,
 * then fills in any remembered name and shows kStandIn when that name's token still holds.
 * m_passwordIsStandIn records whether the password edit holds kStandIn; any edit of the name or
 * password clears it. login() goes through checkPassword(), then storeRememberedLogin(), then
 * finishLogin(), which fills the session, accepts the dialog and shows the backup reminder.
 */
#include "app/LoginDialog.h"

#include "app/Controls.h"
#include "app/MessageBox.h"
#include "db/Accounts.h"
#include "registers/Session.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Shown in the password edit for a remembered login; never checked as a password.
const QString kStandIn = QStringLiteral("********");

enum Page { LoginPage = 0, FirstAdminPage = 1 };

// Gives the rights of the account whose name matches exactly, case included. It returns an empty
// string both when no account has that name and when the list could not be read, so callers must
// check error to tell the two apart.
QString rightsOf(const QString& name, QString* error)
{
    const QList<Account> accounts = Accounts::list(error);
    for (const Account& account : accounts)
        if (account.name == name)
            return account.rights;
    return QString();
}

QString databaseErrorText(const QString& error)
{
    return QStringLiteral("数据库操作失败：") + error;
}

// What one edit put into a text: the part of after that is not the common start or end of
// before and after.
QString insertedText(const QString& before, const QString& after)
{
    // Example: before "********", the user types "a" at the end, so after is "********a". most is
    // 8 and start reaches 8. end stays 0 because most - start is 0, which stops the common end
    // from overlapping the common start. The result is mid(8, 1), giving "a". Deleting one
    // character gives an after of 7 characters and an empty result.
    const int most = int(qMin(before.size(), after.size()));
    int start = 0;
    while (start < most && before.at(start) == after.at(start))
        ++start;
    int end = 0;
    while (end < most - start && before.at(before.size() - 1 - end) == after.at(after.size() - 1 - end))
        ++end;
    return after.mid(start, after.size() - start - end);
}

QLineEdit* passwordEdit(QWidget* parent, const QString& name)
{
    QLineEdit* e = Controls::edit(parent, name);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

LoginDialog::LoginDialog(Session& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_session(session)
{
    setObjectName(QStringLiteral("LoginDialog"));
    setWindowTitle(QStringLiteral("电梯IC卡发卡管理系统"));

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("loginFrame"));
    frame->setStyleSheet(QStringLiteral("#loginFrame { border: 1px solid #5b7fa6; background: #f4f7fb; }"
                                        "#titleLabel { background: #2f5d8a; color: white; padding: 18px; }"
                                        "#errorl { color: #c0392b; }"));
    auto* title
        = Controls::label(frame, QStringLiteral("电梯IC卡发卡管理系统"), QStringLiteral("titleLabel"));
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() + 8);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    m_pages = new QStackedWidget(frame);
    m_pages->setObjectName(QStringLiteral("loginPages"));
    auto* loginPage = new QWidget(m_pages);
    auto* adminPage = new QWidget(m_pages);
    // Both pages must be built before the connections below, because buildLoginPage() creates
    // m_name and m_password.
    buildLoginPage(loginPage);
    buildFirstAdminPage(adminPage);
    m_pages->addWidget(loginPage);
    m_pages->addWidget(adminPage);

    // The label sits below both pages, so the first-administrator page also shows its messages
    // here.
    m_error = Controls::label(frame, QString(), QStringLiteral("errorl"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setMinimumHeight(m_error->fontMetrics().height()); // the window keeps its size
    m_login = Controls::button(frame, QStringLiteral("spSkinButton1"), QStringLiteral("登录"));
    m_createAdmin
        = Controls::button(frame, QStringLiteral("createAdminButton"), QStringLiteral("创建并登录"));
    m_cancel = Controls::button(frame, QStringLiteral("spSkinButton2"), QStringLiteral("取消"));
    for (QPushButton* b : { m_login, m_createAdmin, m_cancel })
        b->setMinimumWidth(90);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_login);
    buttons->addWidget(m_createAdmin);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(40, 20, 40, 20);
    body->addWidget(m_pages);
    body->addWidget(m_error);
    body->addLayout(buttons);

    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(title);
    frameLayout->addLayout(body);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    setMinimumWidth(460);

    // Pressing Return in the password edit logs in just as the button does. The name edit has no
    // such connection.
    connect(m_login, &QPushButton::clicked, this, &LoginDialog::login);
    connect(m_cancel, &QPushButton::clicked, this, &LoginDialog::cancel);
    connect(m_createAdmin, &QPushButton::clicked, this, &LoginDialog::createFirstAdmin);
    connect(m_name, &QLineEdit::textEdited, this, &LoginDialog::nameEdited);
    connect(m_password, &QLineEdit::textEdited, this, &LoginDialog::passwordEdited);
    connect(m_password, &QLineEdit::returnPressed, this, &LoginDialog::login);
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::buildLoginPage(QWidget* page)
{
    m_name = Controls::edit(page, QStringLiteral("spSkinEdit1"));
    m_password = passwordEdit(page, QStringLiteral("spSkinPasswordEdit1"));
    m_remember = Controls::checkBox(page, QStringLiteral("namecrb"), QStringLiteral("记住用户名和密码"));

    auto* grid = new QGridLayout(page);
    grid->addWidget(Controls::label(page, QStringLiteral("用户名：")), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(Controls::label(page, QStringLiteral("密码：")), 1, 0);
    grid->addWidget(m_password, 1, 1);
    grid->addWidget(m_remember, 2, 1);
}

void LoginDialog::buildFirstAdminPage(QWidget* page)
{
    m_adminName = Controls::edit(page, QStringLiteral("adminNameEdit"));
    m_adminPassword = passwordEdit(page, QStringLiteral("adminPasswordEdit"));
    m_adminConfirm = passwordEdit(page, QStringLiteral("adminConfirmEdit"));

    auto* grid = new QGridLayout(page);
    auto* intro = Controls::label(
        page, QStringLiteral("首次使用，请创建管理员帐户。"), QStringLiteral("firstStartLabel"));
    grid->addWidget(intro, 0, 0, 1, 2);
    grid->addWidget(Controls::label(page, QStringLiteral("管理员帐户：")), 1, 0);
    grid->addWidget(m_adminName, 1, 1);
    grid->addWidget(Controls::label(page, QStringLiteral("密码：")), 2, 0);
    grid->addWidget(m_adminPassword, 2, 1);
    grid->addWidget(Controls::label(page, QStringLiteral("确认密码：")), 3, 0);
    grid->addWidget(m_adminConfirm, 3, 1);
}

bool LoginDialog::isFirstStart() const
{
    return m_pages->currentIndex() == FirstAdminPage;
}

QString LoginDialog::backupReminderText()
{
    return QStringLiteral("为防止数据丢失，请定期做好备份！！\n"
                          "客服电话：400-000-0000\n"
                          "服务时间：周一至周五 9:00-18:00");
}

void LoginDialog::showEvent(QShowEvent* event)
{
    // prepareToShow() also sets m_shown, so calling it directly before the first show keeps it
    // from running a second time here.
    if (!m_shown) {
        m_shown = true;
        prepareToShow();
    }
    QDialog::showEvent(event);
}

void LoginDialog::prepareToShow()
{
    m_shown = true;
    m_passwordIsStandIn = false;
    m_error->clear();
    // A database that cannot be read shows why on the login page, never the first-start page.
    QString error;
    const bool firstStart = Accounts::isEmpty(&error);
    if (!error.isEmpty())
        m_error->setText(databaseErrorText(error));
    m_pages->setCurrentIndex(firstStart ? FirstAdminPage : LoginPage);
    // Only one of the two buttons shows at a time. login() also returns early on the first-start
    // page, in case it is triggered there.
    m_login->setVisible(!firstStart);
    m_createAdmin->setVisible(firstStart);
    if (firstStart) {
        m_createAdmin->setDefault(true);
        m_adminName->setFocus();
        return;
    }

    m_login->setDefault(true);
    // Everything below only runs when at least one account exists.
    const Accounts::Remembered remembered = Accounts::remembered();
    if (!remembered.present) {
        m_name->setFocus();
        return;
    }
    m_rememberedName = remembered.name;
    m_name->setText(remembered.name);
    m_remember->setChecked(true);
    // kStandIn is shown only while the remembered name still has a valid token. Otherwise the name
    // is filled in with an empty password, and the focus goes to the password edit.
    m_passwordIsStandIn = Accounts::rememberedTokenValid(remembered.name);
    m_password->setText(m_passwordIsStandIn ? kStandIn : QString());
    if (m_passwordIsStandIn)
        m_login->setFocus();
    else
        m_password->setFocus();
}

void LoginDialog::nameEdited()
{
    // The stand-in belongs to the remembered name only.
    if (m_passwordIsStandIn) {
        m_passwordIsStandIn = false;
        m_password->clear();
    }
}

void LoginDialog::passwordEdited()
{
    if (!m_passwordIsStandIn)
        return;
    // Only what the user typed counts: the stand-in goes.
    m_passwordIsStandIn = false;
    // Example: with "********" shown, typing "x" at the end leaves only "x". Selecting everything
    // and typing "x" also leaves "x".
    m_password->setText(insertedText(kStandIn, m_password->text()));
}

bool LoginDialog::rememberedLoginApplies() const
{
    // If the name was changed and changed back, this still fails: nameEdited() has already cleared
    // the flag.
    return m_passwordIsStandIn && m_name->text() == m_rememberedName;
}

int LoginDialog::checkPassword()
{
    const QString name = m_name->text();
    if (name.isEmpty())
        return 0;
    if (rememberedLoginApplies()) {
        // The token is checked again at login time, not only in prepareToShow(). A failure here is
        // reported the same way as a wrong password.
        if (!Accounts::rememberedTokenValid(name))
            return -1;
        QString error;
        const QString rights = rightsOf(name, &error);
        // A failure to read the rights is kept in m_databaseError, and login() shows it for -3.
        if (!error.isEmpty()) {
            m_databaseError = error;
            return -3;
        }
        m_session.loginUser = name;
        m_session.loginRights = rights;
        return 1;
    }
    QString rights;
    // Accounts::checkPassword() gives the result code and fills in the rights and any database
    // error. The session is written only on 1.
    const int result = Accounts::checkPassword(name, m_password->text(), &rights, &m_databaseError);
    if (result == 1) {
        m_session.loginUser = name;
        m_session.loginRights = rights;
    }
    return result;
}

void LoginDialog::login()
{
    if (isFirstStart())
        return;
    // The result 0 (empty name) and any other code fall through to default and change nothing on
    // screen.
    switch (checkPassword()) {
    case -1:
        m_loginState = -1;
        m_error->setText(QStringLiteral("输入的密码错误！"));
        // The remembered login is dropped after a failure, so the next attempt needs a typed
        // password.
        if (m_passwordIsStandIn) {
            m_passwordIsStandIn = false;
            m_password->clear();
        }
        break;
    case -2:
        m_error->setText(Accounts::emptyPasswordText());
        break;
    case -3:
        m_error->setText(databaseErrorText(m_databaseError));
        break;
    case 1:
        // The remember choice is saved before the dialog closes. A failure to save it shows an
        // error but does not stop the login.
        storeRememberedLogin(m_session.loginUser);
        finishLogin(m_session.loginUser, m_session.loginRights);
        break;
    default:
        break;
    }
}

void LoginDialog::cancel()
{
    reject();
}

void LoginDialog::createFirstAdmin()
{
    const QString name = m_adminName->text();
    const QString password = m_adminPassword->text();
    // The name is only checked after trimming, but it is stored as typed. The password may be
    // empty here; Accounts::create() decides whether to refuse it.
    if (name.trimmed().isEmpty()) {
        m_error->setText(QStringLiteral("请输入管理员帐户名！"));
        return;
    }
    if (password != m_adminConfirm->text()) {
        m_error->setText(QStringLiteral("两次输入的密码不一致！"));
        return;
    }
    QString error;
    // The first account always gets the rights "1". Refused shows the reason in the error label,
    // while Error opens a database error box.
    switch (Accounts::create(name, password, QStringLiteral("1"), &error)) {
    case Accounts::CreateResult::Created:
        finishLogin(name, QStringLiteral("1"));
        break;
    case Accounts::CreateResult::Exists:
        m_error->setText(QStringLiteral("输入的用户名已存在，请更改!"));
        break;
    case Accounts::CreateResult::Refused:
        m_error->setText(error);
        break;
    case Accounts::CreateResult::Error:
        MessageBox::databaseError(this, error);
        break;
    }
}

void LoginDialog::finishLogin(const QString& name, const QString& rights)
{
    // These fields are written again here because createFirstAdmin() reaches this point without
    // going through checkPassword().
    m_session.loginUser = name;
    m_session.loginRights = rights;
    m_loginState = 1;
    accept();
    // The reminder opens after accept(), with the dialog's parent as its parent, so the dialog
    // itself does not carry it.
    MessageBox::information(parentWidget(), QStringLiteral("提示"), backupReminderText());
}

void LoginDialog::storeRememberedLogin(const QString& name)
{
    QString error;
    // An unchecked box does not just skip saving: it calls forget() to drop any login stored
    // earlier.
    const bool ok = m_remember->isChecked() ? Accounts::remember(name, &error) : Accounts::forget(&error);
    if (!ok)
        MessageBox::databaseError(this, error);
}
