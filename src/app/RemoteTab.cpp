#include "app/RemoteTab.h"

#include "app/Controls.h"
#include "app/ElevatorChoice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

RemoteTab::RemoteTab(const TabContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("RemoteTab"));
    auto* top = new QHBoxLayout;
    top->addWidget(Controls::label(this, QStringLiteral("电梯")));
    m_elevatorChooser = Controls::chooser(this, QStringLiteral("spSkinComboBox9"), {}, -1);
    top->addWidget(m_elevatorChooser, 1);
    top->addWidget(Controls::checkBox(this, QStringLiteral("spSkinCheckRadioBox7"), QStringLiteral("全选")));
    top->addWidget(Controls::checkBox(this, QStringLiteral("spSkinCheckBox1"), QStringLiteral("公共层")));

    QGroupBox* floors = Controls::floorGroup(this, QStringLiteral("spSkinCheckListBox1"));
    m_floorList = floors->findChild<QListWidget*>(QStringLiteral("spSkinCheckListBox1"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Controls::addButtons(buttons, this,
        { { "spSkinButton52", "楼层开放" }, { "spSkinButton53", "管控状态" },
            { "spSkinButton37", "楼层动作" }, { "spSkinButton57", "校准时间" },
            { "spSkinButton9", "清空充值" } });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(floors, 1);
    layout->addLayout(buttons);

    connect(m_elevatorChooser, &QComboBox::currentIndexChanged, this, &RemoteTab::fillRemoteFloors);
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
    m_floors = ElevatorChoice::refillFloorList(m_floorList, m_elevatorChooser->currentText());
}
