#include "app/PropertyTab.h"

#include "app/Controls.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

PropertyTab::PropertyTab(const TabContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("PropertyTab"));
    QGroupBox* box = Controls::group(this, QStringLiteral("物业卡列表"));
    auto* search = new QHBoxLayout;
    search->addWidget(Controls::chooser(box, QStringLiteral("wysearchtj"),
        { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("所属部门") }, 0));
    search->addWidget(Controls::edit(box, QStringLiteral("wysearchcon")), 1);
    Controls::addButtons(search, box, { { "spSkinButton8", "查询" }, { "spSkinButton36", "显示全部" } });

    m_cards = Controls::reportView(box, QStringLiteral("wuyelv"),
        { QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("电话"), QStringLiteral("所属部门"),
            QStringLiteral("注销"), QStringLiteral("截止日期"), QStringLiteral("备注") });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Controls::addButtons(buttons, box,
        { { "spSkinButtonAddwy", "添加" }, { "spSkinButtonReEditwy", "修改" },
            { "spSkinButtonDELwy", "删除" }, { "spSkinButton44", "制卡" },
            { "spSkinButtonMakeWY", "注销和恢复" }, { "spSkinButton28", "密码管理" } });

    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addLayout(search);
    boxLayout->addWidget(m_cards, 1);
    boxLayout->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
}

void PropertyTab::tabEntered()
{
    m_cards->clearSelection();
}
