#include "app/ReadCardTab.h"

#include "app/CardCommand.h"
#include "app/Controls.h"
#include "app/ElevatorChoice.h"
#include "registers/SettingCards.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

ReadCardTab::ReadCardTab(const TabContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("ReadCardTab"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildCardGroup(), 1);
    layout->addWidget(buildRecordGroup(), 1);
    connect(findChild<QPushButton*>(QStringLiteral("spSkinButton13")), &QPushButton::clicked, this,
        &ReadCardTab::wipeCard);
}

QWidget* ReadCardTab::buildCardGroup()
{
    QGroupBox* box = Controls::group(this, QStringLiteral("读卡信息"));
    auto* content = new QPlainTextEdit(box);
    content->setObjectName(QStringLiteral("iccontent"));
    content->setReadOnly(true);
    // Kept for the elevator lists; no command of this tab reads it.
    m_elevatorChooser = Controls::chooser(box, QStringLiteral("spSkinComboBox11"), {}, -1);
    m_elevatorChooser->hide();

    auto* buttons = new QVBoxLayout;
    Controls::addButtons(buttons, box,
        { { "spSkinButton30", "读取IC卡信息" }, { "spSkinButton32", "清空内容" },
            { "spSkinButton13", "数据清除" } });
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(content, 1);
    layout->addLayout(buttons);
    return box;
}

void ReadCardTab::setElevatorNames(const QStringList& names)
{
    ElevatorChoice::fillChooser(m_elevatorChooser, names, false);
}

QWidget* ReadCardTab::buildRecordGroup()
{
    QGroupBox* box = Controls::group(this, QStringLiteral("使用记录"));
    QTreeView* records = Controls::reportView(box, QStringLiteral("RecordListView"),
        { QStringLiteral("序号"), QStringLiteral("时间"), QStringLiteral("电梯"), QStringLiteral("操作"),
            QStringLiteral("用户编号/扇区/状态"), QStringLiteral("UID/密码"), QStringLiteral("楼层") });
    auto* buttons = new QVBoxLayout;
    Controls::addButtons(buttons, box,
        { { "spSkinButton65", "读记录" }, { "spSkinButton16", "保存到EXCEL" },
            { "spSkinButton18", "清空" } });
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(records, 1);
    layout->addLayout(buttons);
    return box;
}

void ReadCardTab::wipeCard()
{
    CardCommand::run(m_context, this, SettingCards::dataWipe());
}
