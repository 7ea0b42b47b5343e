/*
 * The factory settings page collects card types, two protocol choices, sector keys, the community
 * number and option ticks, and turns them into setting cards through SettingCards and CardCommand.
 * Each card button reads the controls at click time, so a card carries what is shown, not what is
 * stored. showSettings loads stored values into the controls. Only the community number (through
 * its save button) and the two auto ticks (on each click) write to the settings store directly.
 * The version buttons fill several choosers at once from a fixed preset table.
 */
#include "app/FactorySettingsPage.h"

#include "app/CardCommand.h"
#include "app/Controls.h"
#include "app/MessageBox.h"
#include "cards/Records.h"
#include "cards/SectorCards.h"
#include "db/Settings.h"
#include "registers/NumberText.h"
#include "registers/SettingCards.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

const QString kNotice = QStringLiteral("提示");

// The item order matters, because the chooser index, not the text, is what goes into the cards and
// the presets.
const QStringList kOwnerCardTypes = { QStringLiteral("FM1208无校验"), QStringLiteral("IC卡和FM1208无校验"),
    QStringLiteral("IC卡使用滚动码，FM1208卡") };
const QStringList kPropertyCardTypes = { QStringLiteral("FM1208卡无校验，带有效期"),
    QStringLiteral("IC卡和FM1208卡，带有效期"), QStringLiteral("IC卡和FM1208卡，无有效期"),
    QStringLiteral("FM1208卡无校验，无有效期"), QStringLiteral("FM1208卡，带有效期") };
const QStringList kProtocols1
    = { QStringLiteral("立林2016-4-8修订"), QStringLiteral("无"), QStringLiteral("安居宝"),
          QStringLiteral("立林1"), QStringLiteral("家乐福-资华"), QStringLiteral("联动模块") };
const QStringList kProtocols2 = { QStringLiteral("无"), QStringLiteral("密码键盘1"),
    QStringLiteral("语音播报千目"), QStringLiteral("语音播报蓝马"), QStringLiteral("蓝牙wifi密码键盘2") };
const QStringList kKeyTypes = { QStringLiteral("一卡一密"), QStringLiteral("固定密码") };
const QStringList kBlacklistKinds
    = { QStringLiteral("按业主编号加入黑名单"), QStringLiteral("按卡ID加入黑名单") };

// These are the object names of the five sector edits, in the order their values go into
// SectorKeyInput.
const char* const kSectorNames[]
    = { "spSkinEdit1", "spSkinEdit6", "spSkinEdit9", "spSkinEdit10", "spSkinEdit11" };

// One firmware version button: the chooser indices it sets, and whether it resets the key text.
struct Preset {
    const char* button;
    const char* caption;
    int ownerType;
    int propertyType;
    int keyType;
    bool defaultKey; // false: the key edit keeps its text
    int blacklistKind;
};

// Indices count from 0. For example, the last row chooses owner type 1 ("IC卡和FM1208无校验"), property
// type 1 ("IC卡和FM1208卡，带有效期") and key type 0 ("一卡一密"), and keeps the typed key.
const Preset kPresets[] = {
    { "spSkinButton17", "V1.08~V1.15", 1, 2, 1, true, 0 },
    { "spSkinButton26", "V1.11~V1.16", 1, 1, 1, true, 0 },
    { "spSkinButton35", "V1.20~V1.23", 0, 3, 1, true, 0 },
    { "spSkinButton40", "V1.30~V1.34", 1, 1, 0, false, 0 },
};

// Chooses the item of that number; false when there is none.
bool chooseItem(QComboBox* box, const std::optional<int>& item)
{
    // An unset value, or one outside the chooser's items, leaves the current item as it was.
    if (!item || *item < 0 || *item >= box->count())
        return false;
    box->setCurrentIndex(*item);
    return true;
}

QLabel* note(QWidget* parent, const QString& text)
{
    QLabel* l = Controls::label(parent, text);
    l->setWordWrap(true);
    return l;
}

} // namespace

FactorySettingsPage::FactorySettingsPage(const TabContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("FactorySettingsPage"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(buildFunctionGroup(), 0, 0);
    grid->addWidget(buildSectorGroup(), 0, 1);
    grid->addWidget(buildCommunityGroup(), 1, 0);
    grid->addWidget(buildOptionsGroup(), 1, 1);
    // The preset and factory card rows span both columns, and the stretch in row 4 keeps the
    // groups at the top.
    grid->addWidget(buildPresetGroup(), 2, 0, 1, 2);
    grid->addWidget(buildFactoryCardRow(), 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
}

QWidget* FactorySettingsPage::buildFunctionGroup()
{
    QGroupBox* box = Controls::group(this, QStringLiteral("功能设置"));
    // Both card types start at item 1, the same fallback that showSettings uses for an unset
    // property type.
    m_ownerType = Controls::chooser(box, QStringLiteral("spSkinComboBox4"), kOwnerCardTypes, 1);
    m_propertyType = Controls::chooser(box, QStringLiteral("spSkinComboBox5"), kPropertyCardTypes, 1);
    m_protocol1 = Controls::chooser(box, QStringLiteral("spSkinComboBox3"), kProtocols1, 0);
    m_protocol2 = Controls::chooser(box, QStringLiteral("spSkinComboBox2"), kProtocols2, 0);

    auto* grid = new QGridLayout(box);
    grid->addWidget(Controls::label(box, QStringLiteral("用户卡类型")), 0, 0);
    grid->addWidget(m_ownerType, 0, 1);
    grid->addWidget(Controls::label(box, QStringLiteral("物业卡类型")), 1, 0);
    grid->addWidget(m_propertyType, 1, 1);
    grid->addWidget(Controls::label(box, QStringLiteral("4851协议")), 2, 0);
    grid->addWidget(m_protocol1, 2, 1);
    grid->addWidget(Controls::label(box, QStringLiteral("4852协议")), 3, 0);
    grid->addWidget(m_protocol2, 3, 1);
    QPushButton* functionCard
        = CardCommand::button(box, { "spSkinButton38", "功能设置", [this] { makeFunctionCard(); }, true });
    QPushButton* functionLock = CardCommand::button(
        box, { "spSkinButton42", "功能锁定", [this] { makeFunctionLockCard(); }, true });
    grid->addLayout(Controls::rightAligned({ functionCard, functionLock }), 4, 0, 1, 2);

    return box;
}

QWidget* FactorySettingsPage::buildSectorGroup()
{
    QGroupBox* box = Controls::group(this, QStringLiteral("扇区密码设置"));
    auto* sectors = new QHBoxLayout;
    for (const char* name : kSectorNames) {
        QLineEdit* edit = Controls::edit(box, QString::fromLatin1(name));
        edit->setMaximumWidth(48);
        // m_sectors keeps the edits in kSectorNames order; showSettings and sectorKeyInput match
        // them to sector slots by that index.
        m_sectors.append(edit);
        sectors->addWidget(edit);
    }
    sectors->addStretch(1);
    m_keyType = Controls::chooser(box, QStringLiteral("spSkinComboBox6"), kKeyTypes, 0);
    m_key = Controls::edit(box, QStringLiteral("spSkinEdit12"));

    auto* grid = new QGridLayout(box);
    grid->addWidget(Controls::label(box, QStringLiteral("扇区")), 0, 0);
    grid->addLayout(sectors, 0, 1);
    grid->addWidget(Controls::label(box, QStringLiteral("类型")), 1, 0);
    grid->addWidget(m_keyType, 1, 1);
    grid->addWidget(Controls::label(box, QStringLiteral("密码")), 2, 0);
    grid->addWidget(m_key, 2, 1);
    QPushButton* sectorSetting = CardCommand::button(
        box, { "spSkinButton29", "扇区设置", [this] { makeSectorSettingCard(); }, true });
    QPushButton* sectorLock
        = CardCommand::button(box, { "spSkinButton20", "扇区锁定", [this] { makeSectorLockCard(); }, true });
    grid->addLayout(Controls::rightAligned({ sectorSetting, sectorLock }), 3, 0, 1, 2);

    return box;
}

QWidget* FactorySettingsPage::buildCommunityGroup()
{
    QGroupBox* box = Controls::group(this, QStringLiteral("小区号设置"));
    m_community = Controls::edit(box, QStringLiteral("spSkinEdit13"));
    // Plus and minus only change the text; nothing is stored until the save button is pressed.
    QPushButton* plus = Controls::button(box, QStringLiteral("spSkinButton43"), QStringLiteral("+"));
    QPushButton* minus = Controls::button(box, QStringLiteral("spSkinButton45"), QStringLiteral("-"));
    QPushButton* save = Controls::button(box, QStringLiteral("spSkinButton46"), QStringLiteral("保存"));
    plus->setMaximumWidth(32);
    minus->setMaximumWidth(32);

    auto* row = new QHBoxLayout;
    row->addWidget(Controls::label(box, QStringLiteral("小区号")));
    row->addWidget(m_community, 1);
    row->addWidget(plus);
    row->addWidget(minus);
    row->addWidget(save);
    auto* layout = new QVBoxLayout(box);
    layout->addLayout(row);
    layout->addStretch(1);

    connect(save, &QPushButton::clicked, this, &FactorySettingsPage::saveCommunityNumber);
    connect(plus, &QPushButton::clicked, this, &FactorySettingsPage::incrementCommunityNumber);
    connect(minus, &QPushButton::clicked, this, &FactorySettingsPage::decrementCommunityNumber);
    return box;
}

QWidget* FactorySettingsPage::buildOptionsGroup()
{
    QGroupBox* box = Controls::group(this, QStringLiteral("其他设置"));
    m_blacklistKind = Controls::chooser(box, QStringLiteral("spSkinComboBox7"), kBlacklistKinds, 0);
    // The usage log and clearing all control states start ticked; the other options start
    // unticked.
    m_usageLog
        = Controls::checkBox(box, QStringLiteral("spSkinCheckRadioBox3"), QStringLiteral("使用记录开"), true);
    m_autoTopUp
        = Controls::checkBox(box, QStringLiteral("spSkinCheckRadioBox10"), QStringLiteral("自动充值"));
    m_autoCardKey
        = Controls::checkBox(box, QStringLiteral("spSkinCheckBox2"), QStringLiteral("自动修改IC卡密码"));
    m_clearUsageLog
        = Controls::checkBox(box, QStringLiteral("spSkinCheckRadioBox4"), QStringLiteral("清除使用记录"));
    m_clearBlacklist
        = Controls::checkBox(box, QStringLiteral("spSkinCheckRadioBox5"), QStringLiteral("清除黑名单"));
    m_clearControlStates = Controls::checkBox(
        box, QStringLiteral("spSkinCheckRadioBox6"), QStringLiteral("清除所有管控状态"), true);

    auto* grid = new QGridLayout(box);
    grid->addWidget(m_blacklistKind, 0, 0, 1, 2);
    grid->addWidget(m_usageLog, 1, 0);
    grid->addWidget(m_clearUsageLog, 1, 1);
    grid->addWidget(m_clearBlacklist, 2, 0);
    grid->addWidget(m_clearControlStates, 2, 1);
    grid->addWidget(m_autoTopUp, 3, 0);
    grid->addWidget(m_autoCardKey, 3, 1);

    // clicked fires only on user clicks, not on setChecked, so showSettings setting the ticks does
    // not write them back to the store.
    connect(m_autoCardKey, &QCheckBox::clicked, this, &FactorySettingsPage::saveAutoChangeCardKey);
    connect(m_autoTopUp, &QCheckBox::clicked, this, &FactorySettingsPage::saveAutoTopUp);
    return box;
}

QWidget* FactorySettingsPage::buildPresetGroup()
{
    QGroupBox* box = Controls::group(this, QStringLiteral("控制器固件版本"));
    auto* row = new QHBoxLayout(box);
    for (int i = 0; i < int(std::size(kPresets)); ++i) {
        QPushButton* b = Controls::button(
            box, QString::fromLatin1(kPresets[i].button), QString::fromLatin1(kPresets[i].caption));
        row->addWidget(b);
        // i is captured by value, so each button applies its own preset.
        connect(b, &QPushButton::clicked, this, [this, i] { applyPreset(i); });
    }
    row->addStretch(1);
    return box;
}

QWidget* FactorySettingsPage::buildFactoryCardRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        note(row, QStringLiteral("将以上所有信息写到卡内，一次完成所有设置，可跨小区使用，请谨慎")), 1);
    layout->addWidget(CardCommand::button(
        row, { "spSkinButton47", "出厂设置", [this] { makeFactorySettingCard(); }, true }));
    return row;
}

void FactorySettingsPage::showSettings(const LocalSettings& settings)
{
    // A property card type never chosen (kept as "FF") shows item 1.
    if (!chooseItem(m_propertyType, settings.propertyCardType))
        m_propertyType->setCurrentIndex(1);
    // These choosers keep their current item when the stored value is unset or out of range; only
    // the property type and the blacklist kind fall back, to items 1 and 0.
    chooseItem(m_ownerType, settings.ownerCardType);
    chooseItem(m_protocol1, settings.rs485Protocol1);
    chooseItem(m_protocol2, settings.rs485Protocol2);
    chooseItem(m_keyType, settings.sectorKeyType);
    for (int i = 0; i < m_sectors.size(); ++i)
        m_sectors.at(i)->setText(numberText(settings.sectors.at(size_t(i))));
    m_community->setText(numberText(settings.communityNumber));
    m_key->setText(settings.sectorKey);
    m_usageLog->setChecked(settings.usageLog);
    if (!chooseItem(m_blacklistKind, settings.blacklistKind))
        m_blacklistKind->setCurrentIndex(0);
    m_autoTopUp->setChecked(settings.autoTopUp);
    m_autoCardKey->setChecked(settings.autoChangeCardKey);
}

void FactorySettingsPage::saveCommunityNumber()
{
    // The text is parsed before the check. Settings::communityNumberProblem decides what is
    // acceptable and returns an empty text when the number may be saved.
    const std::optional<int> number = optionalNumberFromText(m_community->text());
    const QString problem = Settings::communityNumberProblem(number);
    if (!problem.isEmpty()) {
        MessageBox::information(this, kNotice, problem);
        return;
    }
    QString error;
    if (Settings::setCommunityNumber(number, &error))
        MessageBox::information(this, kNotice, QStringLiteral("已保存!"));
    else
        MessageBox::databaseError(this, error);
}

void FactorySettingsPage::incrementCommunityNumber()
{
    stepCommunityNumber(1);
}

void FactorySettingsPage::decrementCommunityNumber()
{
    stepCommunityNumber(-1);
}

void FactorySettingsPage::stepCommunityNumber(int step)
{
    bool ok = false;
    // Surrounding spaces are trimmed. Empty or non-numeric text, such as "12a", is refused with a
    // notice, and the edit is left alone.
    const int number = m_community->text().trimmed().toInt(&ok);
    if (!ok) {
        MessageBox::information(this, kNotice, QStringLiteral("小区号必须是整数!"));
        return;
    }
    // Adding in 64 bits keeps the value from wrapping at the int limit. For example, 2147483647 +
    // 1 shows 2147483648, which the next step refuses as not an integer, because it no longer fits
    // an int.
    m_community->setText(QString::number(qint64(number) + step));
}

void FactorySettingsPage::saveAutoChangeCardKey(bool checked)
{
    QString error;
    // The setting is written at once on every click. A failure shows the database error but leaves
    // the tick as clicked.
    if (!Settings::setAutoChangeCardKey(checked, &error))
        MessageBox::databaseError(this, error);
}

void FactorySettingsPage::saveAutoTopUp(bool checked)
{
    QString error;
    if (!Settings::setAutoTopUp(checked, &error))
        MessageBox::databaseError(this, error);
}

void FactorySettingsPage::applyPreset(int preset)
{
    // An index outside the preset table does nothing.
    if (preset < 0 || preset >= int(std::size(kPresets)))
        return;
    const Preset& p = kPresets[preset];
    // A preset sets the indices directly and leaves both protocol choosers as they are.
    m_ownerType->setCurrentIndex(p.ownerType);
    m_propertyType->setCurrentIndex(p.propertyType);
    m_keyType->setCurrentIndex(p.keyType);
    if (p.defaultKey)
        m_key->setText(kDefaultCardKey);
    m_blacklistKind->setCurrentIndex(p.blacklistKind);
}

FunctionChoices FactorySettingsPage::functionChoices() const
{
    FunctionChoices c;
    // Indices are taken as shown; a chooser with no current item gives -1.
    c.ownerCardType = m_ownerType->currentIndex();
    c.propertyCardType = m_propertyType->currentIndex();
    c.rs485Protocol1 = m_protocol1->currentIndex();
    c.rs485Protocol2 = m_protocol2->currentIndex();
    return c;
}

SectorKeyInput FactorySettingsPage::sectorKeyInput() const
{
    SectorKeyInput input;
    // Copies as many edits as both sides have room for; optionalNumberFromText decides what an
    // empty or non-numeric edit becomes.
    for (int i = 0; i < int(input.sectors.size()) && i < m_sectors.size(); ++i)
        input.sectors[size_t(i)] = optionalNumberFromText(m_sectors.at(i)->text());
    input.keyType = m_keyType->currentIndex();
    // The key text is passed on as typed, with no check here.
    input.keyText = m_key->text();
    return input;
}

void FactorySettingsPage::makeFunctionCard()
{
    // functionChoices is shared with the factory card, so both cards encode the same four indices.
    CardCommand::run(m_context, this, SettingCards::functionCard(functionChoices()));
}

void FactorySettingsPage::makeFunctionLockCard()
{
    CardCommand::run(m_context, this, SettingCards::functionLock());
}

void FactorySettingsPage::makeSectorSettingCard()
{
    CardCommand::run(m_context, this, SettingCards::sectorSetting(sectorKeyInput()));
}

void FactorySettingsPage::makeSectorLockCard()
{
    CardCommand::run(m_context, this, SettingCards::sectorLock());
}

void FactorySettingsPage::makeFactorySettingCard()
{
    // Gathers the pieces the separate cards use into one card, together with the community number,
    // the blacklist kind and the four ticks.
    FactorySettingInput input;
    input.communityNumber = optionalNumberFromText(m_community->text());
    input.choices = functionChoices();
    input.blacklistKind = m_blacklistKind->currentIndex();
    input.sectorKey = sectorKeyInput();
    input.usageLog = m_usageLog->isChecked();
    input.clearUsageLog = m_clearUsageLog->isChecked();
    input.clearBlacklist = m_clearBlacklist->isChecked();
    input.clearControlStates = m_clearControlStates->isChecked();
    CardCommand::run(m_context, this, SettingCards::factorySetting(input));
}
