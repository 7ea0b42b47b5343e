#include "app/OwnerTab.h"

#include "app/Controls.h"
#include "registers/Session.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kDetailListHeight = 152;
} // namespace

OwnerTab::OwnerTab(const TabContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("OwnerTab"));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(buildListPanel(), 3);
    layout->addWidget(buildDetailPanel(), 1);
}

QWidget* OwnerTab::buildListPanel()
{
    QGroupBox* box = Controls::group(this, QStringLiteral("用户卡列表"));
    auto* search = new QHBoxLayout;
    search->addWidget(Controls::chooser(box, QStringLiteral("searchtj"),
        { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("住址") }, 0));
    search->addWidget(Controls::edit(box, QStringLiteral("searchcon")), 1);
    Controls::addButtons(search, box, { { "spSkinButton1", "查询" }, { "spSkinButton2", "显示全部" } });

    m_owners = Controls::reportView(box, QStringLiteral("spSkinListViewYZ"),
        { QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("住址"), QStringLiteral("电话"),
            QStringLiteral("注销"), QStringLiteral("次数"), QStringLiteral("截止日期"),
            QStringLiteral("星期"), QStringLiteral("起始时间"), QStringLiteral("截止时间") });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Controls::addButtons(buttons, box,
        { { "spSkinButtonAddyz", "添加" }, { "spSkinButtonReEdityz", "修改" },
            { "spSkinButtonDELyz", "删除" }, { "spSkinButtonMakeyz", "制卡" },
            { "spSkinButton54", "黑名单" } });

    auto* layout = new QVBoxLayout(box);
    layout->addLayout(search);
    layout->addWidget(m_owners, 1);
    layout->addLayout(buttons);
    return box;
}

QWidget* OwnerTab::buildDetailPanel()
{
    auto* panel = new QWidget(this);
    m_elevators = Controls::reportList(
        panel, QStringLiteral("yzkzqinfo"), { QStringLiteral("电梯"), QStringLiteral("门牌号") });
    m_elevators->setFixedHeight(kDetailListHeight);
    m_floors = new QListWidget(panel);
    m_floors->setObjectName(QStringLiteral("lclb"));
    m_floors->setFixedHeight(kDetailListHeight);
    QTreeWidget* cards = Controls::reportList(panel, QStringLiteral("spSkinListView2"),
        { QStringLiteral("类型"), QStringLiteral("ID"), QStringLiteral("备注") });

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Controls::label(panel, QStringLiteral("电梯")));
    layout->addWidget(m_elevators);
    layout->addWidget(Controls::label(panel, QStringLiteral("可用楼层")));
    layout->addWidget(m_floors);
    layout->addWidget(Controls::label(panel, QStringLiteral("已发卡")));
    layout->addWidget(cards, 1);
    return panel;
}

void OwnerTab::tabEntered()
{
    m_owners->clearSelection();
    m_elevators->clear();
    m_floors->clear();
    m_context.session.sortAscending = true;
}
