#include "app/FloorsDialog.h"

#include "app/Controls.h"
#include "app/FloorChecks.h"
#include "app/MessageBox.h"
#include "registers/OwnerRegister.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

FloorsDialog::FloorsDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FloorsDialog"));
    setWindowTitle(QStringLiteral("修改楼层"));
    setModal(true);
    const FloorChecks::Picker picker = FloorChecks::picker(this, QStringLiteral("设置"));
    m_floors = picker.floors;
    m_selectAll = picker.selectAll;
    m_room = picker.room;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_floors, 1);
    layout->addLayout(picker.row);
    resize(420, 420);

    connect(picker.accept, &QPushButton::clicked, this, &FloorsDialog::apply);
    connect(picker.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FloorsDialog::showEvent(QShowEvent* event)
{
    prepareToShow();
    QDialog::showEvent(event);
}

void FloorsDialog::prepareToShow()
{
    m_selectAll->setChecked(false);
    if (!m_slot)
        return;
    const FloorTable table = OwnerRegister::floorTableOf(*m_slot);
    FloorChecks::fill(
        m_floors, table, OwnerRegister::checkedEntries(table, m_slot->floors.value_or(FloorSet())));
    m_room->setText(m_slot->roomNumber);
}

void FloorsDialog::apply()
{
    if (!m_slot)
        return;
    OwnerElevator changed = *m_slot;
    changed.floors = OwnerFloors(OwnerRegister::floorTableOf(changed), FloorChecks::checked(m_floors));
    changed.roomNumber = m_room->text();
    // Refused here, where the floors and the room number are typed, with the register's words.
    const QString problem = OwnerRegister::slotProblem(changed);
    if (!problem.isEmpty()) {
        MessageBox::warning(this, QStringLiteral("警告"), problem);
        return;
    }
    *m_slot = changed;
    accept();
}
