#include "app/LocalSettingsTab.h"

#include "app/AccountsPage.h"
#include "app/AdminCheck.h"
#include "app/AdminCheckDialog.h"
#include "app/BackupPanel.h"
#include "app/CardChangePanel.h"
#include "app/FactorySettingsPage.h"
#include "app/FunctionSettingsPage.h"
#include "app/MessageBox.h"
#include "app/ResetAccountDialog.h"
#include "app/ServerAddressPanel.h"
#include "registers/Session.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kNotice = QStringLiteral("提示");

QWidget* pageHolding(QWidget* panel)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(panel);
    return page;
}

} // namespace

LocalSettingsTab::LocalSettingsTab(const TabContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("LocalSettingsTab"));

    m_accountPanel = new QWidget;
    m_accountPanel->setObjectName(QStringLiteral("spSkinPanel27"));
    m_accounts = new AccountsPage(context.session, m_accountPanel);
    m_cardChange = new CardChangePanel(context, m_accountPanel);
    auto* accountLayout = new QHBoxLayout(m_accountPanel);
    accountLayout->setContentsMargins(0, 0, 0, 0);
    accountLayout->addWidget(m_accounts, 1);
    accountLayout->addWidget(m_cardChange, 1);

    m_function = new FunctionSettingsPage(context);
    m_backup = new BackupPanel(context);
    auto* functionPage = new QWidget;
    auto* functionLayout = new QVBoxLayout(functionPage);
    functionLayout->setContentsMargins(0, 0, 0, 0);
    functionLayout->addWidget(m_function, 1);
    functionLayout->addWidget(m_backup);

    m_factoryPanel = new QWidget;
    m_factoryPanel->setObjectName(QStringLiteral("spSkinPanel8"));
    m_factory = new FactorySettingsPage(context, m_factoryPanel);
    auto* factoryLayout = new QVBoxLayout(m_factoryPanel);
    factoryLayout->setContentsMargins(0, 0, 0, 0);
    factoryLayout->addWidget(m_factory);
    connect(
        m_factory->communityEdit(), &QLineEdit::textChanged, this, &LocalSettingsTab::communityNumberChanged);
    m_serverAddress = new ServerAddressPanel(m_factoryPanel);
    factoryLayout->addWidget(m_serverAddress);
    auto* factoryScroll = new QScrollArea;
    factoryScroll->setWidgetResizable(true);
    factoryScroll->setFrameShape(QFrame::NoFrame);
    factoryScroll->setWidget(m_factoryPanel);

    m_subPages = new QTabWidget(this);
    m_subPages->setObjectName(QStringLiteral("spSkinPageControl2"));
    m_subPages->addTab(pageHolding(m_accountPanel), QStringLiteral("账户管理"));
    m_subPages->addTab(functionPage, QStringLiteral("功能设置"));
    m_subPages->addTab(factoryScroll, QStringLiteral("出厂设置"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_subPages);

    m_authentForm = new AdminCheckDialog(context.session, this);
    m_resetAccountForm = new ResetAccountDialog(this);

    hideGuardedPanels();
    m_currentPage = m_subPages->currentIndex();
    connect(m_subPages, &QTabWidget::currentChanged, this, &LocalSettingsTab::subPageChanged);
}

LocalSettingsTab::~LocalSettingsTab() = default;

void LocalSettingsTab::showSettings(const LocalSettings& settings)
{
    m_function->showSettings(settings);
    m_factory->showSettings(settings);
    m_cardChange->showSettings(settings);
    m_serverAddress->showSettings(settings);
    m_backup->showSettings();
}

QString LocalSettingsTab::communityText() const
{
    return m_factory->communityEdit()->text();
}

bool LocalSettingsTab::autoChangeKeys() const
{
    return m_factory->autoChangeKeysBox()->isChecked();
}

bool LocalSettingsTab::autoTopUp() const
{
    return m_factory->autoTopUpBox()->isChecked();
}

void LocalSettingsTab::prepareToShow()
{
    m_accounts->prepareToShow();
    selectSubPage(AccountPage);
}

int LocalSettingsTab::currentSubPage() const
{
    return m_subPages->currentIndex();
}

void LocalSettingsTab::selectSubPage(int page)
{
    m_selecting = true;
    m_subPages->setCurrentIndex(page);
    m_currentPage = m_subPages->currentIndex();
    m_selecting = false;
}

// A tab widget has no "changing" event: the page being left is the one current before.
void LocalSettingsTab::subPageChanged(int page)
{
    if (m_selecting)
        return;
    leaveSubPage(m_currentPage);
    m_currentPage = page;
    enterSubPage(page);
}

void LocalSettingsTab::leaveSubPage(int leaving)
{
    m_lastPage = leaving;
}

void LocalSettingsTab::enterSubPage(int page)
{
    // A refused or cancelled prompt goes back to the page shown before, as it was shown.
    const bool accountWasOpen = !m_accountPanel->isHidden();
    const bool factoryWasOpen = !m_factoryPanel->isHidden();
    hideGuardedPanels();
    if (!m_context.session.isAdmin()) {
        MessageBox::information(this, kNotice, noRightsText());
        selectSubPage(FunctionPage);
        return;
    }
    bool entered = true;
    if (page == FactoryPage)
        entered = passFactoryGuard();
    else if (page == AccountPage)
        entered = passAccountGuard();
    if (entered)
        return;
    // A guarded page that was never opened would be an empty page: "功能设置" then.
    const bool backToAccounts = m_lastPage == AccountPage && accountWasOpen;
    const bool backToFactory = m_lastPage == FactoryPage && factoryWasOpen;
    selectSubPage(backToAccounts || backToFactory ? m_lastPage : FunctionPage);
    m_accountPanel->setVisible(backToAccounts);
    m_factoryPanel->setVisible(backToFactory);
}

void LocalSettingsTab::hideGuardedPanels()
{
    m_factoryPanel->hide();
    m_accountPanel->hide();
}

bool LocalSettingsTab::passFactoryGuard()
{
    m_resetAccountForm->exec();
    if (m_resetAccountForm->Iscancel())
        return false;
    if (!m_resetAccountForm->AccountSuccess()) {
        MessageBox::information(this, kNotice, QStringLiteral("密码错误，您没有权限操作!"));
        return false;
    }
    m_factoryPanel->show();
    return true;
}

bool LocalSettingsTab::passAccountGuard()
{
    if (!m_authentForm->ask())
        return false;
    m_accountPanel->show();
    return true;
}
