#include "app/MainWindow.h"

#include "app/BackupPanel.h"
#include "app/CardCommand.h"
#include "app/ElevatorTab.h"
#include "app/FloorControlTab.h"
#include "app/HelpTab.h"
#include "app/IssueRecordTab.h"
#include "app/LocalSettingsTab.h"
#include "app/MainStatusBar.h"
#include "app/MessageBox.h"
#include "app/OwnerDialog.h"
#include "app/OwnerTab.h"
#include "app/PropertyTab.h"
#include "app/ReadCardTab.h"
#include "app/RemoteTab.h"
#include "app/RideHistoryTab.h"
#include "app/ServerAddressPanel.h"
#include "app/TabContext.h"
#include "cards/Records.h"
#include "db/Backup.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "issuer/CardLinkBusy.h"
#include "lanbus/LanBusLink.h"
#include "lanbus/ServerLink.h"
#include "registers/OwnerRegister.h"
#include "registers/PropertyRegister.h"
#include "registers/RegisterChanges.h"
#include "registers/Session.h"

#include <QAbstractButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>

namespace {

// Set on a button this window disabled, so that only those are enabled again.
constexpr char kHeldWhileBusy[] = "heldWhileCardLinkBusy";

// How long after the window is shown the integrity check and the daily backup start: both read
// the whole file, which on a full register would slow the start on a machine of two cores.
constexpr int kIntegrityCheckDelayMs = 2000;
constexpr int kDailyBackupDelayMs = 3000;

// What the operator is told after the damaged-file text before the program stops.
const QString kDamagedFileEnd = QStringLiteral("\n程序不能使用这个文件，将退出。");

} // namespace

MainWindow::MainWindow(Session& session, QWidget* parent)
    : QMainWindow(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(caption());
    resize(1180, 740);

    m_statusBar = new MainStatusBar(this);
    setStatusBar(m_statusBar);
    buildTabs();

    connect(m_tabs, &QTabWidget::currentChanged, this, &MainWindow::tabChanged);
    connect(m_statusBar, &MainStatusBar::lanBusAddressSaved, this, &MainWindow::setLanBusAddress);
    connect(m_elevators, &ElevatorTab::elevatorListFilled, this, &MainWindow::showElevatorNames);
    connect(m_elevators, &ElevatorTab::elevatorAdded, this, &MainWindow::addElevatorName);
    connectReadCard();
    m_remote->setCommunitySource([this] { return communityText(); });
    connect(m_remote, &RemoteTab::waitStarted, m_statusBar, &MainStatusBar::showWaiting);
    connect(m_remote, &RemoteTab::waitEnded, m_statusBar, &MainStatusBar::endWaiting);
    m_serverLink = new ServerLink(LanBusLink::shared(), this);
    connect(m_localSettings, &LocalSettingsTab::communityNumberChanged, m_serverLink,
        &ServerLink::setCommunityNumber);
    connect(m_localSettings->serverAddressPanel(), &ServerAddressPanel::serverAddressSaved, this,
        &MainWindow::startServerLink);
    connect(
        m_localSettings->backupPanel(), &BackupPanel::databaseRestored, this, &MainWindow::reloadDatabase);
    connect(
        CardLinkBusy::notifier(), &CardLinkBusyNotifier::busyChanged, this, &MainWindow::cardLinkBusyChanged);
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, [this] { refreshList(m_tabs->currentIndex()); });
    m_changes = new RegisterChanges(this);
    connect(m_changes, &RegisterChanges::changed, this, [this](RegisterChanges::Register which) {
        static const QHash<RegisterChanges::Register, int> tabs {
            { RegisterChanges::Elevators, ElevatorIndex }, { RegisterChanges::Owners, OwnerIndex },
            { RegisterChanges::PropertyCards, PropertyIndex },
            { RegisterChanges::IssueRecords, IssueRecordIndex }, { RegisterChanges::Rides, RideHistoryIndex }
        };
        registerChanged(tabs.value(which));
    });
    createTabs();
}

MainWindow::~MainWindow() = default;

QString MainWindow::caption()
{
    return QStringLiteral("电梯IC卡发卡管理系统 V") + QStringLiteral(LIFTCARD_VERSION);
}

void MainWindow::buildTabs()
{
    const TabContext context { m_session, m_statusBar->progressBar(), [this] { return autoChangeKeys(); },
        [this] { return autoTopUp(); }, [this] { return communityText(); } };
    m_readCard = new ReadCardTab(context);
    m_localSettings = new LocalSettingsTab(context);
    m_elevators = new ElevatorTab(context);
    m_owners = new OwnerTab(context);
    m_properties = new PropertyTab(context);
    m_floorControl = new FloorControlTab(context);
    m_remote = new RemoteTab(context);
    m_issueRecords = new IssueRecordTab(context);
    m_rideHistory = new RideHistoryTab(context);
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
    m_tabs->addTab(m_rideHistory, QStringLiteral("乘梯记录"));
    m_tabs->addTab(m_help, QStringLiteral("帮助"));
    m_tabs->setTabVisible(HelpIndex, false);
    setCentralWidget(m_tabs);
}

// An older database gets the columns of later versions; the window opens either way. The
// program's start has checked the file before the login already.
void MainWindow::createTabs()
{
    if (!m_session.databaseChecked)
        checkDatabase(this);
}

bool MainWindow::checkDatabase(QWidget* parent)
{
    // The upgrade columns of an older file are added silently; anything beyond them means the
    // file was damaged or rebuilt, and the operator is told what was done.
    // The file's integrity is checked beside the running window (watchIntegrity), so that a
    // large file does not hold up the start; db upgrade checks it in full.
    const Db::SchemaReport report = Db::checkSchema(Db::IntegrityCheck::Later);
    if (report.damaged) {
        MessageBox::warning(
            parent, QStringLiteral("警告"), report.failures.join(QLatin1Char('\n')) + kDamagedFileEnd);
        return false;
    }
    if (!report.mended.isEmpty())
        MessageBox::information(parent, QStringLiteral("提示"),
            QStringLiteral("数据库已修复：\n") + report.mended.join(QLatin1Char('\n')));
    if (!report.ok())
        MessageBox::databaseError(parent, report.failures.join(QLatin1Char('\n')));
    return true;
}

void MainWindow::showEvent(QShowEvent* event)
{
    if (!m_shown)
        prepareToShow();
    QMainWindow::showEvent(event);
}

void MainWindow::prepareToShow()
{
    m_shown = true;
    m_statusBar->showLoginUser(m_session.loginUser);
    m_statusBar->showDatabase(Db::locationText());
    m_localSettings->prepareToShow();
    ShowSettings();
    m_tabs->setCurrentIndex(OwnerIndex);
    fillRegisterLists();
    m_changes->watch();
    m_refreshOnTabShown = true;
    setLanBusAddress(m_statusBar->lanBusAddress());
    // Once the window has settled, so that neither the check nor the copy slows its start.
    QTimer::singleShot(kIntegrityCheckDelayMs, this, &MainWindow::watchIntegrity);
    QTimer::singleShot(kDailyBackupDelayMs, this, &MainWindow::startDailyBackup);
}

void MainWindow::startDailyBackup()
{
    auto* daily = new Db::DailyBackup(this);
    connect(daily, &Db::DailyBackup::finished, this, [this](const QString& path, const QString& error) {
        if (!error.isEmpty())
            MessageBox::warning(this, QStringLiteral("警告"), QStringLiteral("每日自动备份失败：") + error);
        else
            m_statusBar->showMessage(QStringLiteral("已自动备份数据库到 ") + path, 10000);
    });
    daily->start();
}

void MainWindow::reloadDatabase()
{
    ShowSettings();
    fillRegisterLists();
    m_changes->watch();
}

void MainWindow::registerChanged(int tabIndex)
{
    // Only the list in view is read now; the others are read when their tab is shown.
    if (tabIndex != m_tabs->currentIndex() || m_changedTabs.contains(tabIndex))
        return;
    m_changedTabs << tabIndex;
    QTimer::singleShot(200, this, [this, tabIndex] {
        m_changedTabs.removeAll(tabIndex);
        if (m_tabs->currentIndex() == tabIndex)
            refreshList(tabIndex);
    });
}

void MainWindow::refreshList(int index)
{
    // Taken before reading, so that a change made meanwhile is read at the next showing.
    m_listStamps.insert(index, RegisterChanges::stamp());
    switch (index) {
    case ElevatorIndex:
        m_elevators->refresh();
        break;
    case OwnerIndex:
        m_owners->FillOwnerList();
        break;
    case PropertyIndex:
        m_properties->FillPropertyList();
        break;
    case IssueRecordIndex:
        m_issueRecords->FillIssueList();
        break;
    case RideHistoryIndex:
        m_rideHistory->search();
        break;
    default:
        break;
    }
}

void MainWindow::watchIntegrity()
{
    auto* watch = new Db::IntegrityWatch(this);
    connect(watch, &Db::IntegrityWatch::finished, this, [this](const QString& damagedText) {
        if (damagedText.isEmpty())
            return;
        MessageBox::warning(this, QStringLiteral("警告"), damagedText + kDamagedFileEnd);
        close();
    });
    watch->start(Db::filePath());
}

void MainWindow::ShowSettings()
{
    LocalSettings settings;
    QString error;
    if (!LoadSettings(settings, &error))
        MessageBox::databaseError(this, error);
    m_localSettings->showSettings(settings);
    m_statusBar->showSettings(settings);
    if (settings.serverAddress != m_serverAddress)
        startServerLink(settings.serverAddress);
}

void MainWindow::tabChanged(int index)
{
    if (m_refreshOnTabShown && !listIsCurrent(index))
        refreshList(index); // what changed since the list was read, here or at another workstation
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

int MainWindow::LastPage() const
{
    return m_localSettings->LastPage();
}

QProgressBar* MainWindow::progressBar() const
{
    return m_statusBar->progressBar();
}

void MainWindow::setLanBusAddress(const QString& host)
{
    m_lanBusHost = host;
    // Connected now, so that the first command finds the link up.
    LanBusLink::shared().setAddress(host);
}

QString MainWindow::communityText() const
{
    return m_localSettings->communityText();
}

void MainWindow::startServerLink(const QString& address)
{
    m_serverAddress = address;
    m_serverLink->setCommunityNumber(communityText());
    m_serverLink->start(address);
}

// The elevators, whose names the other tabs offer, and the list in view; every other list is
// read when its tab is first shown.
void MainWindow::fillRegisterLists()
{
    m_listStamps.clear();
    refreshList(ElevatorIndex);
    if (m_tabs->currentIndex() != ElevatorIndex)
        refreshList(m_tabs->currentIndex());
}

bool MainWindow::listIsCurrent(int index) const
{
    const auto read = m_listStamps.constFind(index);
    return read != m_listStamps.constEnd() && !read->isEmpty() && *read == RegisterChanges::stamp();
}

void MainWindow::showElevatorNames(const QStringList& names)
{
    m_floorControl->setElevatorNames(names);
    m_remote->setElevatorNames(names);
    m_readCard->setElevatorNames(names);
}

void MainWindow::addElevatorName(const QString& name)
{
    m_floorControl->addElevatorName(name);
    m_remote->addElevatorName(name);
}

bool MainWindow::autoChangeKeys() const
{
    return m_localSettings->autoChangeKeys();
}

bool MainWindow::autoTopUp() const
{
    return m_localSettings->autoTopUp();
}

void MainWindow::connectReadCard()
{
    m_readCard->setRecordLoaders(
        [](int number, Owner* owner, QString* error) {
            return OwnerRegister::LoadOwner(number, *owner, error);
        },
        [](int number, PropertyCard* card, QString* error) {
            return PropertyRegister::LoadPropertyCard(number, *card, error);
        });
    connect(m_readCard, &ReadCardTab::ownerCardRead, this, [this] {
        m_owners->ownerDialog()->editCurrentOwner();
        m_owners->FillOwnerList();
    });
    connect(m_readCard, &ReadCardTab::propertyCardRead, m_properties, &PropertyTab::editCurrentCard);
}

void MainWindow::cardLinkBusyChanged(bool busy)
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
