#include "app/FloorsDialog.h"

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
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

FloorsDialog::FloorsDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FloorsDialog"));
    setWindowTitle(QStringLiteral("修改楼层"));
    setModal(true);
    m_floors = Controls::checkList(this, QStringLiteral("lc"));
    m_selectAll = Controls::checkBox(this, QStringLiteral("spSkinCheckBox1"), QStringLiteral("全选"));
    FloorChecks::connectSelectAll(m_selectAll, m_floors);
    m_room = Controls::edit(this, QStringLiteral("spSkinEdit1"));
    m_room->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_room));
    m_room->setMaxLength(5);
    QPushButton* set = Controls::button(this, QStringLiteral("spSkinButton1"), QStringLiteral("设置"));
    QPushButton* cancel = Controls::button(this, QStringLiteral("spSkinButton2"), QStringLiteral("取消"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_selectAll);
    bottom->addWidget(Controls::label(this, QStringLiteral("门牌号：")));
    bottom->addWidget(m_room);
    bottom->addStretch(1);
    bottom->addWidget(set);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_floors, 1);
    layout->addLayout(bottom);
    resize(420, 420);

    connect(set, &QPushButton::clicked, this, &FloorsDialog::apply);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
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
    FloorChecks::fill(m_floors, table, OwnerRegister::checkedEntries(table, m_slot->floors));
    m_room->setText(m_slot->roomNumber);
}

void FloorsDialog::apply()
{
    if (!m_slot)
        return;
    const QList<int> checked = FloorChecks::checked(m_floors);
    if (checked.isEmpty()) {
        MessageBox::warning(this, QStringLiteral("警告"), QStringLiteral("楼层不能为空,请添加!"));
        return;
    }
    m_slot->floors = OwnerFloorString(OwnerRegister::floorTableOf(*m_slot), checked);
    m_slot->roomNumber = m_room->text();
    accept();
}
