#include "app/FunctionSettingsPage.h"

#include "app/CardCommand.h"
#include "app/Controls.h"
#include "cards/Records.h"
#include "registers/SettingCards.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct ClearItem {
    const char* name;
    const char* caption;
};

// The items of the clear card, in the order of their card bytes.
const ClearItem kClearItems[] = {
    { "Crb1", "清除楼层管控" },
    { "Crb2", "清除定时楼层管控" },
    { "Crb3", "清除业主黑名单信息" },
    { "Crb4", "清除物业黑名单信息" },
    { "Crb5", "所有楼层取消开放" },
    { "Crb6", "清空充值信息" },
};

} // namespace

FunctionSettingsPage::FunctionSettingsPage(const TabContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("FunctionSettingsPage"));
    auto* groups = new QHBoxLayout;
    groups->addWidget(buildCardTypeGroup(), 1);
    groups->addWidget(buildClearGroup(), 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addStretch(1);
}

QWidget* FunctionSettingsPage::buildCardTypeGroup()
{
    QGroupBox* box = Controls::group(this, QStringLiteral("卡型设置"));
    m_propertyCpu = Controls::checkBox(box, QStringLiteral("sx1"), QStringLiteral("物业使用CPU卡"));
    m_ownerDynamic = Controls::checkBox(box, QStringLiteral("sx2"), QStringLiteral("业主使用动态码"));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(m_propertyCpu);
    layout->addWidget(m_ownerDynamic);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CardCommand::addButtons(buttons, box,
        { { "makefunCard", "功能设置", [this] { makeFunctionCard1(); }, true },
            { "bFUNLock", "功能锁定", [this] { makeFunctionLockCard(); }, true } });
    layout->addLayout(buttons);
    return box;
}

QWidget* FunctionSettingsPage::buildClearGroup()
{
    QGroupBox* box = Controls::group(this, QStringLiteral("功能项"));
    auto* layout = new QGridLayout(box);
    int row = 0;
    for (const ClearItem& item : kClearItems) {
        m_clearItems.append(
            Controls::checkBox(box, QString::fromLatin1(item.name), QString::fromUtf8(item.caption)));
        layout->addWidget(m_clearItems.last(), row++, 0);
    }
    layout->setRowStretch(row++, 1);
    layout->addWidget(
        CardCommand::button(box, { "spSkinButton21", "制作清零卡", [this] { makeClearCard(); }, true }), row,
        0, Qt::AlignRight);
    return box;
}

void FunctionSettingsPage::showSettings(const LocalSettings& settings)
{
    m_propertyCpu->setChecked(settings.propertyCardType == 0);
    m_ownerDynamic->setChecked(settings.ownerCardType == 2);
}

void FunctionSettingsPage::makeFunctionCard1()
{
    CardCommand::run(m_context, this,
        SettingCards::functionCard1(m_propertyCpu->isChecked(), m_ownerDynamic->isChecked()));
}

void FunctionSettingsPage::makeFunctionLockCard()
{
    CardCommand::run(m_context, this, SettingCards::functionLock());
}

void FunctionSettingsPage::makeClearCard()
{
    std::array<bool, 6> ticked {};
    for (int i = 0; i < int(ticked.size()) && i < m_clearItems.size(); ++i)
        ticked[size_t(i)] = m_clearItems.at(i)->isChecked();
    CardCommand::run(m_context, this, SettingCards::clearCard(ticked));
}
