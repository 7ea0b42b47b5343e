#include "app/TMainForm.h"

#include "app/CardCommand.h"
#include "app/ElevatorTab.h"
#include "app/FloorControlTab.h"
#include "app/HelpTab.h"
#include "app/IssueRecordTab.h"
#include "app/LocalSettingsTab.h"
#include "app/MainStatusBar.h"
#include "app/MessageBox.h"
#include "app/OwnerTab.h"
#include "app/PropertyTab.h"
#include "app/ReadCardTab.h"
#include "app/RemoteTab.h"
#include "app/TabContext.h"
#include "cards/Records.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "issuer/CardLinkBusy.h"
#include "registers/Session.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QTabWidget>

namespace {

// The buttons of the main window that talk to the card issuer or the LAN bus: one card or LAN
// bus exchange runs at a time. Buttons created later mark themselves (CardCommand::markButton).
const char* const kCardCommandButtons[] = {
    "spSkinButton30", "spSkinButton13", "spSkinButton65", // read card, wipe, read records
    "makefunCard", "bFUNLock", "spSkinButton21", // function settings
    "spSkinButton38", "spSkinButton42", "spSkinButton29", "spSkinButton20", "spSkinButton47", // factory
    "spSkinButton59", "spSkinButton61", "spSkinButton60", "spSkinButton64", // card change, records
    "spSkinButtonMakeyz", "spSkinButton44", // owner and property cards
    "spSkinButton27", "spSkinButton33", "spSkinButton7", "spSkinButton39", // floor control
    "spSkinButton52", "spSkinButton53", "spSkinButton37", "spSkinButton57", "spSkinButton9", // remote
    "spSkinButton51", // port scan
};

// Set on a button this window disabled, so that only those are enabled again.
constexpr char kHeldWhileBusy[] = "heldWhileCardLinkBusy";

} // namespace

TMainForm::TMainForm(Session& session, QWidget* parent)
    : QMainWindow(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(caption());
    resize(1180, 740);

    m_statusBar = new MainStatusBar(this);
    setStatusBar(m_statusBar);
    buildTabs();

    connect(m_tabs, &QTabWidget::currentChanged, this, &TMainForm::mpcChange);
    connect(m_statusBar, &MainStatusBar::lanBusAddressSaved, this, &TMainForm::setLanBusAddress);
    connect(m_elevators, &ElevatorTab::deviceListFilled, this, &TMainForm::showElevatorNames);
    connect(m_elevators, &ElevatorTab::deviceAdded, this, &TMainForm::addElevatorName);
    connect(m_elevators, &ElevatorTab::patrolRequested, this, [this] { m_requestIndex = 0; });
    markCardCommandButtons();
    connect(
        CardLinkBusy::notifier(), &CardLinkBusyNotifier::busyChanged, this, &TMainForm::cardLinkBusyChanged);
    FormCreate();
}

TMainForm::~TMainForm() = default;

QString TMainForm::caption()
{
    return QStringLiteral("电梯IC卡发卡管理系统 V") + QStringLiteral(LIFTCARD_VERSION);
}

void TMainForm::buildTabs()
{
    const TabContext context { m_session, m_statusBar->progressBar(), [this] { return autoChangeKeys(); } };
    m_readCard = new ReadCardTab(context);
    m_localSettings = new LocalSettingsTab(context);
    m_elevators = new ElevatorTab(context);
    m_owners = new OwnerTab(context);
    m_properties = new PropertyTab(context);
    m_floorControl = new FloorControlTab(context);
    m_remote = new RemoteTab(context);
    m_issueRecords = new IssueRecordTab(context);
    m_help = new HelpTab;

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("mpc"));
    m_tabs->addTab(m_readCard, QStringLiteral("读卡信息"));
    m_tabs->addTab(m_localSettings, QStringLiteral("本地配置"));
    m_tabs->addTab(m_elevators, QStringLiteral("电梯编号"));
    m_tabs->addTab(m_owners, QStringLiteral("用户卡"));
    m_tabs->addTab(m_properties, QStringLiteral("物业卡"));
    m_tabs->addTab(m_floorControl, QStringLiteral("楼层管控"));
    m_tabs->addTab(m_remote, QStringLiteral("远程管理"));
    m_tabs->addTab(m_issueRecords, QStringLiteral("发卡记录"));
    m_tabs->addTab(m_help, QStringLiteral("帮助"));
    m_tabs->setTabVisible(HelpIndex, false);
    setCentralWidget(m_tabs);
}

// An older database gets the columns of later versions; the window opens either way.
void TMainForm::FormCreate()
{
    QString error;
    if (!Db::upgradeSchema(nullptr, &error))
        MessageBox::databaseError(this, error);
}

void TMainForm::showEvent(QShowEvent* event)
{
    if (!m_shown)
        FormShow();
    QMainWindow::showEvent(event);
}

void TMainForm::FormShow()
{
    m_shown = true;
    m_statusBar->showLoginUser(m_session.loginUser);
    m_localSettings->FormShow();
    ShowSettings();
    fillRegisterLists();
    m_tabs->setCurrentIndex(OwnerIndex);
    m_requestIndex = 0;
    setLanBusAddress(m_statusBar->lanBusAddress());
}

void TMainForm::ShowSettings()
{
    Tiniinfo settings;
    QString error;
    if (!LoadSettings(settings, &error))
        MessageBox::databaseError(this, error);
    m_localSettings->showSettings(settings);
    m_statusBar->showSettings(settings);
}

void TMainForm::mpcChange(int index)
{
    switch (index) {
    case LocalSettingsIndex:
        m_localSettings->selectSubPage(LocalSettingsTab::FunctionPage);
        break;
    case OwnerIndex:
        m_owners->tabEntered();
        break;
    case PropertyIndex:
        m_properties->tabEntered();
        break;
    case FloorControlIndex:
        m_floorControl->tabEntered();
        break;
    case RemoteIndex:
        m_remote->tabEntered();
        break;
    default:
        break;
    }
}

int TMainForm::LastPage() const
{
    return m_localSettings->LastPage();
}

QProgressBar* TMainForm::progressBar() const
{
    return m_statusBar->progressBar();
}

void TMainForm::setLanBusAddress(const QString& host)
{
    m_lanBusHost = host;
}

void TMainForm::fillRegisterLists()
{
    m_elevators->FillDeviceList();
}

void TMainForm::showElevatorNames(const QStringList& names)
{
    m_floorControl->setElevatorNames(names);
    m_remote->setElevatorNames(names);
    m_readCard->setElevatorNames(names);
}

void TMainForm::addElevatorName(const QString& name)
{
    m_floorControl->addElevatorName(name);
    m_remote->addElevatorName(name);
}

bool TMainForm::autoChangeKeys() const
{
    const auto* box = m_localSettings->findChild<QCheckBox*>(QStringLiteral("spSkinCheckBox2"));
    return box && box->isChecked();
}

void TMainForm::markCardCommandButtons()
{
    for (const char* name : kCardCommandButtons) {
        // Dialogs may reuse a name; only the window's own buttons are meant.
        for (QAbstractButton* button : findChildren<QAbstractButton*>(QString::fromLatin1(name)))
            if (button->window() == this)
                CardCommand::markButton(button);
    }
}

void TMainForm::cardLinkBusyChanged(bool busy)
{
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        if (!CardCommand::isMarked(button))
            continue;
        if (busy && !button->testAttribute(Qt::WA_ForceDisabled)) {
            button->setProperty(kHeldWhileBusy, true);
            button->setEnabled(false);
        } else if (!busy && button->property(kHeldWhileBusy).toBool()) {
            button->setProperty(kHeldWhileBusy, QVariant());
            button->setEnabled(true);
        }
    }
}
