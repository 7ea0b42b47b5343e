/*
 * The main window's status bar: login user, database location, a progress bar, the serial port
 * box, and the LAN bus address with its save button. m_savedPort mirrors the port last stored in
 * the settings. It is set by showSettings() and by each successful savePort(), so choosing or
 * typing a port is only stored when it differs from that value. scanPorts() refills the port box
 * from a system scan and stores a port it finds. saveLanBusAddress() validates the address, stores
 * it and emits lanBusAddressSaved.
 */
#include "app/MainStatusBar.h"

#include "app/CardCommand.h"
#include "app/Controls.h"
#include "app/MessageBox.h"
#include "cards/Records.h"
#include "db/Settings.h"
#include "issuer/PortScan.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

const QString kScanCaption = QStringLiteral("信息提示");

} // namespace

MainStatusBar::MainStatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    m_loginUser = Controls::label(this, QString(), QStringLiteral("loginuserp1"));
    m_loginUser->setMinimumWidth(160);
    m_freePanel = Controls::label(this, QString(), QStringLiteral("StatusPanel2"));
    m_database = Controls::label(this, QString(), QStringLiteral("databaseLocation"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setMaximumWidth(180);
    m_port = new QComboBox(this);
    m_port->setObjectName(QStringLiteral("COMEdit2"));
    m_port->setEditable(true);
    // NoInsert keeps typed text out of the list; portChosen() reads the typed text from
    // currentText().
    m_port->setInsertPolicy(QComboBox::NoInsert);
    m_port->setMinimumWidth(130);
    m_lanBus = Controls::edit(this, QStringLiteral("spSkinEdit16"));
    m_lanBus->setMinimumWidth(130);
    m_lanBus->setToolTip(QStringLiteral("局域总线IP"));
    QPushButton* scan
        = CardCommand::button(this, { "spSkinButton51", "扫描串口", [this] { scanPorts(); }, true });
    QPushButton* save = Controls::button(this, QStringLiteral("spSkinButton12"), QStringLiteral("保存"));

    addWidget(m_loginUser);
    addWidget(m_freePanel, 1);
    addWidget(m_database);
    addPermanentWidget(m_progress);
    addPermanentWidget(m_port);
    addPermanentWidget(m_lanBus);
    addPermanentWidget(scan);
    addPermanentWidget(save);

    // Picking from the list and finishing a typed entry can both fire for one choice. The
    // m_savedPort check in portChosen() turns the second into nothing.
    connect(m_port, &QComboBox::activated, this, &MainStatusBar::portChosen);
    connect(m_port->lineEdit(), &QLineEdit::editingFinished, this, &MainStatusBar::portChosen);
    connect(save, &QPushButton::clicked, this, &MainStatusBar::saveLanBusAddress);
}

void MainStatusBar::showDatabase(const QString& location)
{
    m_database->setText(QStringLiteral("数据库：") + location);
    m_database->setToolTip(m_database->text());
}

QString MainStatusBar::lanBusAddress() const
{
    return m_lanBus->text();
}

void MainStatusBar::showLoginUser(const QString& name)
{
    m_loginUser->setText(QStringLiteral("登录用户: ") + name);
}

void MainStatusBar::showSettings(const LocalSettings& settings)
{
    m_savedPort = settings.port;
    // Example: the system has COM1 and COM3 and the settings say COM3. The list becomes COM3,
    // COM1, with COM3 chosen.
    offerPorts(SystemSerialPortNames(), settings.port);
    m_lanBus->setText(settings.lanBusAddress);
}

void MainStatusBar::showWaiting(const QString& text)
{
    // A range of 0 to 0 makes QProgressBar show a busy indicator with no end.
    m_progress->setRange(0, 0);
    m_freePanel->setText(text);
}

void MainStatusBar::endWaiting()
{
    m_freePanel->clear();
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
}

// The configured port first and chosen, then the other ports the system has.
void MainStatusBar::offerPorts(const QStringList& ports, const QString& chosen)
{
    m_port->clear();
    if (!chosen.isEmpty())
        m_port->addItem(chosen);
    for (const QString& port : ports)
        if (port != chosen)
            m_port->addItem(port);
    // Index -1 leaves nothing chosen when no port is configured.
    m_port->setCurrentIndex(chosen.isEmpty() ? -1 : 0);
}

void MainStatusBar::portChosen()
{
    const QString port = m_port->currentText().trimmed();
    if (port.isEmpty() || port == m_savedPort)
        return;
    savePort(port);
}

bool MainStatusBar::savePort(const QString& port)
{
    QString error;
    // m_savedPort changes only after the settings accept the port, so a port that failed to save
    // is tried again at the next choice.
    if (!Settings::setComPort(port, &error)) {
        MessageBox::databaseError(this, error);
        return false;
    }
    m_savedPort = port;
    return true;
}

void MainStatusBar::saveLanBusAddress()
{
    const QString address = m_lanBus->text().trimmed();
    // A non-empty problem text means the address is rejected; it is shown and nothing is stored.
    const QString problem = Settings::lanBusAddressProblem(address);
    if (!problem.isEmpty()) {
        MessageBox::information(this, QStringLiteral("提示"), problem);
        return;
    }
    QString error;
    if (!Settings::setLanBusAddress(address, &error)) {
        MessageBox::databaseError(this, error);
        return;
    }
    MessageBox::information(this, QStringLiteral("提示"), QStringLiteral("保存成功!"));
    emit lanBusAddressSaved(address);
}

void MainStatusBar::scanPorts()
{
    // The leading :: calls the free scan function, not this member.
    const PortScanResult outcome = ::scanPorts();
    if (outcome.busy) {
        MessageBox::information(this, kScanCaption, QStringLiteral("正在进行其他读写卡操作，请稍后再扫描！"));
        return;
    }
    // Cards keep going to the saved port until another is found: it stays shown.
    m_port->clear();
    m_port->addItems(outcome.ports);
    // Example: the scan lists COM1 and COM2, finds nothing, and COM5 is saved. The list becomes
    // COM5, COM1, COM2, with COM5 chosen. When shown is empty, findText() gives -1 and nothing is
    // chosen.
    const QString shown = outcome.found.isEmpty() ? m_savedPort : outcome.found;
    if (!shown.isEmpty() && !outcome.ports.contains(shown))
        m_port->insertItem(0, shown);
    m_port->setCurrentIndex(m_port->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (outcome.ports.isEmpty()) {
        MessageBox::information(this, kScanCaption, QStringLiteral("未找到串口！"));
        return;
    }
    // A found port is stored without a message; only a scan that finds no port ends with "扫描完毕！".
    if (!outcome.found.isEmpty())
        savePort(outcome.found);
    else
        MessageBox::information(this, kScanCaption, QStringLiteral("扫描完毕！"));
}
