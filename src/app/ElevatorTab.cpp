#include "app/ElevatorTab.h"

#include "app/Controls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

ElevatorTab::ElevatorTab(const TabContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("ElevatorTab"));
    // The last two cells (custom floor order, record count) are kept but not shown.
    QTreeWidget* list = Controls::reportList(this, QStringLiteral("devinfolist"),
        { QStringLiteral("设备名称"), QStringLiteral("编号"), QStringLiteral("状态"),
            QStringLiteral("楼层开放时间"), QStringLiteral("自动选层时间"), QStringLiteral("公共开放时间"),
            QStringLiteral("访客联动时间"), QStringLiteral("地下楼层"), QStringLiteral("顶层楼层"),
            QStringLiteral("公共楼层"), QString(), QString() });
    list->setColumnHidden(10, true);
    list->setColumnHidden(11, true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildSearchBar());
    layout->addWidget(list, 1);
    layout->addWidget(buildButtons());
}

QWidget* ElevatorTab::buildSearchBar()
{
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Controls::chooser(
        bar, QStringLiteral("devseacbb"), { QStringLiteral("设备编号"), QStringLiteral("设备名称") }, 0));
    layout->addWidget(Controls::edit(bar, QStringLiteral("devseacon")), 1);
    layout->addWidget(Controls::button(bar, QStringLiteral("spSkinButton14"), QStringLiteral("查询")));
    layout->addWidget(Controls::button(bar, QStringLiteral("spSkinButton15"), QStringLiteral("刷新")));
    return bar;
}

QWidget* ElevatorTab::buildButtons()
{
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    Controls::addButtons(layout, bar,
        { { "spSkinButton22", "添加" }, { "spSkinButton23", "修改" }, { "spSkinButton24", "删除" },
            { "spSkinButton25", "制卡" }, { "Blockdev", "编号锁定" }, { "spSkinButton31", "时间校准" },
            { "spSkinButton56", "设备巡检" } });
    return bar;
}
