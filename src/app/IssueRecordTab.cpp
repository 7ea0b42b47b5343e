#include "app/IssueRecordTab.h"

#include "app/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

IssueRecordTab::IssueRecordTab(const TabContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("IssueRecordTab"));
    auto* search = new QHBoxLayout;
    search->addWidget(Controls::chooser(this, QStringLiteral("spSkinComboBox1"),
        { QStringLiteral("用户卡号"), QStringLiteral("缴费日期"), QStringLiteral("持卡人姓名") }, 0));
    search->addWidget(Controls::label(this, QStringLiteral("    内容    ")));
    search->addWidget(Controls::edit(this, QStringLiteral("spSkinEdit3")), 1);
    Controls::addButtons(search, this, { { "spSkinButton6", "查询" }, { "spSkinButton5", "显示全部" } });

    QTreeView* records = Controls::reportView(this, QStringLiteral("spSkinListView1"),
        { QStringLiteral("发卡日期"), QStringLiteral("发卡时间"), QStringLiteral("编号"),
            QStringLiteral("姓名"), QStringLiteral("住址"), QStringLiteral("注销"), QStringLiteral("次数"),
            QStringLiteral("截止日期"), QStringLiteral("创建时间"), QStringLiteral("操作员") });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(
        Controls::checkBox(this, QStringLiteral("spSkinCheckRadioBox9"), QStringLiteral("全选")));
    buttons->addStretch(1);
    Controls::addButtons(
        buttons, this, { { "spSkinButton4", "删除记录" }, { "spSkinButton34", "导出到EXCEL" } });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(records, 1);
    layout->addLayout(buttons);
}
