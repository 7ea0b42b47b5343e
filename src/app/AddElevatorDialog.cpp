/*
 * Builds a dialog with the offered elevators on the left and the chosen elevator's floors as
 * checkable items on the right. offer() must run before the dialog is shown, because it stores
 * both the vector that row indexes look up and the slot set that add() writes into. Each showing
 * selects the first row, and every selection change rebuilds the floor list from that elevator's
 * floor table. add() assembles a slot from the chosen elevator, its ticked floors and the room
 * number, and the dialog accepts only if OwnerRegister::addElevator takes it.
 */
#include "app/AddElevatorDialog.h"

#include "app/Controls.h"
#include "app/FloorChecks.h"
#include "app/MessageBox.h"
#include "registers/OwnerRegister.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kWarning = QStringLiteral("警告");
} // namespace

AddElevatorDialog::AddElevatorDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AddElevatorDialog"));
    setWindowTitle(QStringLiteral("选择电梯及设置楼层"));
    setModal(true);
    // The number and floor layout ride along in hidden cells, as the elevator list keeps them.
    m_elevators = Controls::reportList(this, QStringLiteral("devinfolist"),
        { QStringLiteral("电梯名称"), QStringLiteral("编号"), QStringLiteral("地下楼层"),
            QStringLiteral("顶层楼层"), QStringLiteral("楼层顺序") });
    // Only column 0, the name, stays visible; c runs from 1 to 4 to cover the other four headings.
    for (int c = 1; c < 5; ++c)
        m_elevators->setColumnHidden(c, true);
    // The picker supplies the floor list, the select-all box, the room edit and the button row;
    // its accept button carries the caption "添加".
    const FloorChecks::Picker picker = FloorChecks::picker(this, QStringLiteral("添加"));
    m_floors = picker.floors;
    m_selectAll = picker.selectAll;
    m_room = picker.room;

    auto* lists = new QHBoxLayout;
    lists->addWidget(m_elevators, 1);
    lists->addWidget(m_floors, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(
        Controls::label(this, QStringLiteral("在左侧选中一部电梯，再在右侧勾选楼层，然后点击添加按钮！")));
    layout->addLayout(picker.row);
    resize(560, 440);

    connect(m_elevators, &QTreeWidget::itemSelectionChanged, this, &AddElevatorDialog::showChosenElevator);
    connect(picker.accept, &QPushButton::clicked, this, &AddElevatorDialog::add);
    connect(picker.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void AddElevatorDialog::offer(const QVector<Elevator>& elevators, OwnerElevators* target)
{
    // The copy keeps row i of m_elevators paired with m_offered[i], since the rows below are added
    // in the same order.
    m_offered = elevators;
    m_slots = target;
    m_elevators->clear();
    for (const Elevator& e : elevators)
        new QTreeWidgetItem(m_elevators,
            { e.name, numberText(e.number), QString::number(e.basements), QString::number(e.topFloor),
                e.floorOrder });
}

// The dialog is reset on every showing, so a reused dialog starts again at the first elevator with
// no floors ticked.
void AddElevatorDialog::showEvent(QShowEvent* event)
{
    prepareToShow();
    QDialog::showEvent(event);
}

void AddElevatorDialog::prepareToShow()
{
    m_floors->clear();
    if (m_elevators->topLevelItemCount() > 0)
        m_elevators->setCurrentItem(m_elevators->topLevelItem(0));
    showChosenElevator();
}

void AddElevatorDialog::showChosenElevator()
{
    m_selectAll->setChecked(false);
    m_room->clear();
    // A null current item gives -1. On an out-of-range row the function returns early, leaving
    // m_table and the floor list as they were.
    const int row = m_elevators->indexOfTopLevelItem(m_elevators->currentItem());
    if (row < 0 || row >= m_offered.size())
        return;
    // m_table is kept because add() pairs it with the ticked floors of m_floors.
    m_table = OwnerRegister::floorTableOf(OwnerRegister::slotFor(m_offered.at(row)));
    FloorChecks::fill(m_floors, m_table);
}

void AddElevatorDialog::add()
{
    const int row = m_elevators->indexOfTopLevelItem(m_elevators->currentItem());
    // The current item can stay set after the selection is cleared, so an empty selection is
    // refused as well.
    if (row < 0 || row >= m_offered.size() || m_elevators->selectedItems().isEmpty()) {
        MessageBox::warning(this, kWarning, QStringLiteral("请选中对应电梯!"));
        return;
    }
    // Without a target from offer() there is nothing to fill, and the click does nothing.
    if (!m_slots)
        return;
    const Elevator& elevator = m_offered.at(row);
    OwnerElevator slot = OwnerRegister::slotFor(elevator);
    // A negative result means no slot is free, and the slot then keeps the autoValue that slotFor
    // gave it.
    const int free = m_slots->firstFree();
    if (free >= 0)
        slot.autoValue = m_slots->elevators.at(size_t(free)).autoValue; // carried along unchanged
    slot.roomNumber = m_room->text();
    slot.floors = OwnerFloors(m_table, FloorChecks::checked(m_floors));
    // The register refuses a nameless elevator, no floor, a room number a card cannot carry and
    // a ninth elevator, here where they are typed.
    QString problem;
    if (!OwnerRegister::addElevator(*m_slots, slot, &problem)) {
        MessageBox::warning(this, kWarning, problem);
        return;
    }
    // The dialog accepts only once the register has taken the slot; on refusal it stays open with
    // the typed values.
    accept();
}
