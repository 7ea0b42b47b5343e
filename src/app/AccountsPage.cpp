/*
 * Account page with three tabs: change the logged-in user's password, create an account, and list
 * or delete other accounts. Each tab page is built without a parent and taken over by the tab
 * widget. Button clicks go to slots that call the Accounts functions and turn each result into a
 * message box. Creating and deleting stop unless requireAdmin passes. The account list is read
 * from the database only when its tab becomes current. prepareToShow() fills in the login name and
 * returns to the first tab.
 */
#include "app/AccountsPage.h"

#include "app/AdminCheck.h"
#include "app/Controls.h"
#include "app/MessageBox.h"
#include "app/PlaceholderLineEdit.h"
#include "db/Accounts.h"
#include "registers/Session.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kNotice = QStringLiteral("提示");
const QString kWarning = QStringLiteral("警告");
// Rights are stored as these strings; rightsText shows any value other than kAdminRights as
// operator.
const QString kAdminRights = QStringLiteral("1");
const QString kOperatorRights = QStringLiteral("0");

QString rightsText(const QString& rights)
{
    return rights == kAdminRights ? QStringLiteral("管理员") : QStringLiteral("操作员");
}

} // namespace

AccountsPage::AccountsPage(Session& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("AccountsPage"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("spSkinPC1"));
    // The order of addTab gives the indices that prepareToShow and showSubPage compare with
    // ChangePasswordPage and OtherAccountsPage.
    m_pages->addTab(buildChangePasswordPage(), QStringLiteral("更改密码"));
    m_pages->addTab(buildCreateAccountPage(), QStringLiteral("创建新帐户"));
    m_pages->addTab(buildOtherAccountsPage(), QStringLiteral("修改其他帐户"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    // Connected after the tabs are added, so the currentChanged emitted when the first tab goes in
    // does not reach showSubPage.
    connect(m_pages, &QTabWidget::currentChanged, this, &AccountsPage::showSubPage);
}

QWidget* AccountsPage::buildChangePasswordPage()
{
    auto* page = new QWidget;
    // Stays empty until prepareToShow puts the session's login user in.
    m_loginName = Controls::label(page, QString(), QStringLiteral("dlyhname"));
    QFont bold = m_loginName->font();
    bold.setBold(true);
    m_loginName->setFont(bold);
    const auto password = PlaceholderLineEdit::Echo::Password;
    m_current
        = new PlaceholderLineEdit(QStringLiteral("spSkinEdit2"), QStringLiteral("当前密码"), page, password);
    m_newPassword
        = new PlaceholderLineEdit(QStringLiteral("spSkinEdit4"), QStringLiteral("新密码"), page, password);
    m_confirm = new PlaceholderLineEdit(
        QStringLiteral("spSkinEdit5"), QStringLiteral("确认新密码"), page, password);
    QPushButton* change = Controls::button(page, QStringLiteral("spSkinButton3"), QStringLiteral("更改密码"));

    auto* form = new QFormLayout;
    form->addRow(Controls::label(page, QStringLiteral("当前用户：")), m_loginName);
    form->addRow(m_current);
    form->addRow(m_newPassword);
    form->addRow(m_confirm);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addLayout(Controls::rightAligned({ change }));
    layout->addStretch(1);

    connect(change, &QPushButton::clicked, this, &AccountsPage::changeOwnPassword);
    return page;
}

QWidget* AccountsPage::buildCreateAccountPage()
{
    auto* page = new QWidget;
    m_operator = Controls::radio(page, QStringLiteral("czy"), QStringLiteral("操作员"), true);
    m_admin = Controls::radio(page, QStringLiteral("gly"), QStringLiteral("管理员"));
    auto* rightsGroup = new QButtonGroup(page);
    rightsGroup->addButton(m_operator);
    rightsGroup->addButton(m_admin);
    m_newName = new PlaceholderLineEdit(QStringLiteral("spSkinEdit7"), QStringLiteral("新帐户名"), page);
    m_newAccountPassword = new PlaceholderLineEdit(
        QStringLiteral("spSkinEdit8"), QStringLiteral("密码"), page, PlaceholderLineEdit::Echo::Password);
    QPushButton* create
        = Controls::button(page, QStringLiteral("spSkinButton10"), QStringLiteral("创建帐户"));

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Controls::label(page, QStringLiteral("命名帐户并选择帐户权限")));
    layout->addWidget(m_newName);
    layout->addWidget(m_newAccountPassword);
    layout->addWidget(m_operator);
    layout->addWidget(Controls::label(page, QStringLiteral("操作员帐户可以操作大多数软件功能。")));
    layout->addWidget(m_admin);
    auto* adminText
        = Controls::label(page, QStringLiteral("管理员帐户可以操作软件全部功能，并对操作员信息进行修改。"));
    adminText->setWordWrap(true);
    layout->addWidget(adminText);
    layout->addLayout(Controls::rightAligned({ create }));
    layout->addStretch(1);

    connect(create, &QPushButton::clicked, this, &AccountsPage::createAccount);
    return page;
}

QWidget* AccountsPage::buildOtherAccountsPage()
{
    auto* page = new QWidget;
    m_accounts = Controls::reportList(
        page, QStringLiteral("zhlist"), { QStringLiteral("用户名"), QStringLiteral("权限") });
    QPushButton* remove
        = Controls::button(page, QStringLiteral("spSkinButton11"), QStringLiteral("删除帐户"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_accounts, 1);
    layout->addLayout(Controls::rightAligned({ remove }));

    connect(remove, &QPushButton::clicked, this, &AccountsPage::deleteAccount);
    return page;
}

void AccountsPage::prepareToShow()
{
    m_loginName->setText(m_session.loginUser);
    m_pages->setCurrentIndex(ChangePasswordPage);
}

void AccountsPage::changeOwnPassword()
{
    QString error;
    // changePassword checks the current password and the confirmation itself. Each result gets its
    // own message; Refused and Error show the text it left in error.
    switch (Accounts::changePassword(
        m_session.loginUser, m_current->text(), m_newPassword->text(), m_confirm->text(), &error)) {
    case Accounts::ChangeResult::WrongPassword:
        MessageBox::information(this, kNotice, QStringLiteral("密码错误!"));
        break;
    case Accounts::ChangeResult::Mismatch:
        MessageBox::information(this, kNotice, QStringLiteral("确认密码与新密码不一致!"));
        break;
    case Accounts::ChangeResult::Refused:
        MessageBox::information(this, kNotice, error);
        break;
    case Accounts::ChangeResult::Changed:
        m_current->clear(); // no password stays on the screen
        m_newPassword->clear();
        m_confirm->clear();
        MessageBox::information(this, kNotice, QStringLiteral("修改成功!"));
        break;
    case Accounts::ChangeResult::Error:
        MessageBox::databaseError(this, error);
        break;
    }
}

void AccountsPage::createAccount()
{
    if (!requireAdmin(m_session, this))
        return;
    const QString name = m_newName->text();
    // Only an empty name is caught here. The password is passed on as typed, and Accounts::create
    // may answer Refused.
    if (name.isEmpty()) {
        MessageBox::warning(this, kWarning, QStringLiteral("请输入的用户名!"));
        return;
    }
    const QString rights = m_admin->isChecked() ? kAdminRights : kOperatorRights;
    QString error;
    switch (Accounts::create(name, m_newAccountPassword->text(), rights, &error)) {
    case Accounts::CreateResult::Exists:
        MessageBox::warning(this, kWarning, QStringLiteral("输入的用户名已存在，请更改!"));
        break;
    case Accounts::CreateResult::Refused:
        MessageBox::warning(this, kWarning, error);
        break;
    case Accounts::CreateResult::Created:
        // The new line is appended to the list directly rather than reloaded from the database.
        addAccountLine(name, rights);
        m_newName->clear();
        m_newAccountPassword->clear();
        MessageBox::warning(this, kNotice, QStringLiteral("新用户创建成功!"));
        break;
    case Accounts::CreateResult::Error:
        MessageBox::databaseError(this, error);
        break;
    }
}

void AccountsPage::showSubPage(int index)
{
    // Any other tab needs no data, so switching to it does nothing.
    if (index != OtherAccountsPage)
        return;
    QString error;
    const QList<Account> accounts = Accounts::list(&error);
    // A database error is reported, but whatever list came back is still used.
    if (!error.isEmpty())
        MessageBox::databaseError(this, error);
    // An empty result returns before clear(), so the lines already shown stay in place.
    if (accounts.isEmpty())
        return;
    m_accounts->clear();
    for (const Account& account : accounts)
        addAccountLine(account.name, account.rights);
}

void AccountsPage::deleteAccount()
{
    if (!requireAdmin(m_session, this))
        return;
    QTreeWidgetItem* selected = m_accounts->currentItem();
    // Needs an item that is both current and selected, since a current item can remain after its
    // selection is cleared.
    if (!selected || !selected->isSelected())
        return;
    const QString name = selected->text(0);
    // The name in column 0 is compared with the session's login user, so the account in use is
    // never removed.
    if (name == m_session.loginUser) {
        MessageBox::information(this, kNotice, QStringLiteral("不能删除当前登录用户!"));
        return;
    }
    QString error;
    if (!Accounts::remove(name, &error)) {
        MessageBox::databaseError(this, error);
        return;
    }
    // Deleting the item also takes it out of the tree. It happens only after the database removal
    // succeeded, so list and database stay in step.
    delete selected;
}

void AccountsPage::addAccountLine(const QString& name, const QString& rights)
{
    // The item is owned by m_accounts and appended as its last top-level line.
    new QTreeWidgetItem(m_accounts, { name, rightsText(rights) });
}
