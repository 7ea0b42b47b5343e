#include "app/RemoteTab.h"

#include "app/CardCommand.h"
#include "app/Controls.h"
#include "app/ElevatorChoice.h"
#include "app/FloorChecks.h"
#include "app/MessageBox.h"
#include "issuer/CardLinkBusy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

const QString kNotice = QStringLiteral("提示");

} // namespace

RemoteTab::RemoteTab(const TabContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("RemoteTab"));
    auto* top = new QHBoxLayout;
    top->addWidget(Controls::label(this, QStringLiteral("电梯")));
    m_elevatorChooser = Controls::chooser(this, QStringLiteral("spSkinComboBox9"), {}, -1);
    top->addWidget(m_elevatorChooser, 1);
    m_tickAll = Controls::checkBox(this, QStringLiteral("spSkinCheckRadioBox7"), QStringLiteral("全选"));
    top->addWidget(m_tickAll);
    m_publicFloor = Controls::checkBox(this, QStringLiteral("spSkinCheckBox1"), QStringLiteral("公共层"));
    top->addWidget(m_publicFloor);

    const Controls::FloorGroup floors = Controls::floorGroup(this, QStringLiteral("spSkinCheckListBox1"));
    m_floorList = floors.list;

    QLabel* note = Controls::label(this,
        QStringLiteral("注：勾选的楼层为开放楼层，用户无需刷卡即可使用，未勾选的楼层为受控楼层，用户刷卡才能"
                       "使用该楼层"));
    note->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Each button sends a LAN bus command: held like the card commands while one runs.
    CardCommand::addButtons(buttons, this,
        { { "spSkinButton52", "楼层开放", [this] { floorOpen(); }, true },
            { "spSkinButton53", "管控状态", [this] { controlState(); }, true },
            { "spSkinButton37", "楼层动作", [this] { floorAction(); }, true },
            { "spSkinButton57", "校准时间", [this] { setTime(); }, true },
            { "spSkinButton9", "清空充值", [this] { clearRecharge(); }, true } });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(floors.box, 1);
    layout->addWidget(note);
    layout->addLayout(buttons);

    connect(m_elevatorChooser, &QComboBox::currentIndexChanged, this, &RemoteTab::fillRemoteFloors);
    FloorChecks::connectSelectAll(m_tickAll, m_floorList);
}

void RemoteTab::tabEntered()
{
    fillRemoteFloors();
}

void RemoteTab::setElevatorNames(const QStringList& names)
{
    ElevatorChoice::fillChooser(m_elevatorChooser, names, false);
    fillRemoteFloors();
}

void RemoteTab::addElevatorName(const QString& name)
{
    m_elevatorChooser->addItem(name);
}

void RemoteTab::fillRemoteFloors()
{
    if (m_elevatorChooser->currentIndex() < 0) {
        // No elevator: no floors to offer.
        m_floorList->clear();
        m_floors = FloorTable();
        return;
    }
    m_floors = ElevatorChoice::refillFloorList(m_floorList, m_elevatorChooser->currentText());
}

QList<int> RemoteTab::tickedPositions() const
{
    QList<int> positions;
    for (int i : FloorChecks::checked(m_floorList))
        if (i < m_floors.FloorPos.size())
            positions << m_floors.FloorPos.at(i);
    return positions;
}

QString RemoteTab::community() const
{
    return m_community ? m_community() : QString();
}

LanBusLink& RemoteTab::link() const
{
    return m_link ? *m_link : LanBusLink::shared();
}

void RemoteTab::runOnChosen(const std::function<RemoteControl::Outcome(const Elevator&)>& command)
{
    Elevator elevator;
    QString error;
    if (!RemoteControl::elevatorNamed(m_elevatorChooser->currentText(), elevator, &error)) {
        if (!error.isEmpty())
            MessageBox::databaseError(this, error);
        return;
    }
    // One card or LAN bus command at a time from the window.
    CardLinkBusy busy;
    if (!busy.acquired())
        return;
    emit waitStarted(QStringLiteral("正在等待控制器应答…"));
    const RemoteControl::Outcome outcome = command(elevator);
    emit waitEnded();
    if (!outcome.message.isEmpty())
        MessageBox::information(this, kNotice, outcome.message);
}

void RemoteTab::floorAction()
{
    QStringList floors;
    for (int i : FloorChecks::checked(m_floorList))
        floors << m_floors.FloorList.value(i);
    runOnChosen(
        [&](const Elevator& e) { return RemoteControl::floorAction(community(), e, floors, link()); });
}

void RemoteTab::floorOpen()
{
    const QList<int> positions = tickedPositions();
    runOnChosen(
        [&](const Elevator& e) { return RemoteControl::floorOpen(community(), e, positions, link()); });
}

void RemoteTab::controlState()
{
    const QList<int> positions = tickedPositions();
    const bool publicFloorOpen = m_publicFloor->isChecked();
    runOnChosen([&](const Elevator& e) {
        return RemoteControl::controlState(community(), e, positions, publicFloorOpen, link());
    });
}

void RemoteTab::setTime()
{
    runOnChosen([&](const Elevator& e) { return RemoteControl::setTime(community(), e, link()); });
}

void RemoteTab::clearRecharge()
{
    runOnChosen([&](const Elevator& e) { return RemoteControl::clearRecharge(community(), e, link()); });
}
