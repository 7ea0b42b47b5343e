#include "registers/SettingCards.h"

#include "cards/Clock.h"
#include "cards/ElevatorNumberCard.h"
#include "db/Settings.h"
#include "registers/CardJournal.h"
#include "registers/NumberText.h"

#include <QJsonArray>

#include <QRegularExpression>

#include <set>

namespace {

using Columns = QList<QPair<QString, QString>>;

// Who may make a card: an administrator, or anyone.
constexpr bool kAdminOnly = true;

bool refuse(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// A number that the card carries in `bytes` bytes must fit them. No number and kNotANumber are
// left to the card's builder, which names the field.
bool fits(const std::optional<int>& number, int bytes, const QString& field, QString* error)
{
    const int top = bytes == 1 ? 255 : 65535;
    if (!number || *number == kNotANumber || (*number >= 0 && *number <= top))
        return true;
    return refuse(error, QStringLiteral("%1须在0到%2之间：“%3”").arg(field).arg(top).arg(*number));
}

// The five sectors each fit a byte and are different: two equal sectors would put two parts of
// every later card in one sector.
bool checkSectors(const std::array<std::optional<int>, 5>& sectors, QString* error)
{
    std::set<int> seen;
    for (int i = 0; i < 5; ++i) {
        const std::optional<int>& sector = sectors[size_t(i)];
        if (!fits(sector, 1, QStringLiteral("扇区%1").arg(i + 1), error))
            return false;
        if (sector && *sector != kNotANumber && !seen.insert(*sector).second)
            return refuse(error, QStringLiteral("五个扇区不能重复：%1号扇区出现两次").arg(*sector));
    }
    return true;
}

// A fixed key is stored and used by every later card: it must be the key the card carries,
// so it is either empty (the default key) or twelve hex digits.
bool checkFixedKey(int keyType, const QString& key, QString* error)
{
    static const QRegularExpression twelveHex(QStringLiteral("^[0-9A-Fa-f]{12}$"));
    if (keyType != 1 || key.isEmpty() || twelveHex.match(key).hasMatch())
        return true;
    return refuse(error, QStringLiteral("固定密码须为12位十六进制数字：“%1”").arg(key));
}

bool checkSectorKey(const SectorKeyInput& input, int keyType, QString* error)
{
    return checkSectors(input.sectors, error) && checkFixedKey(keyType, input.keyText, error);
}

using Field = Settings::Field;

// The function card's choices as the settings keep them.
void takeChoices(LocalSettings& s, const FunctionChoices& c)
{
    s.ownerCardType = c.ownerCardType;
    s.propertyCardType = c.propertyCardType;
    s.rs485Protocol1 = c.rs485Protocol1;
    s.rs485Protocol2 = c.rs485Protocol2;
}
const QList<Field> kChoiceFields
    = { Field::OwnerCardType, Field::PropertyCardType, Field::Rs485Protocol1, Field::Rs485Protocol2 };

// The sectors and the key as the settings keep them. A sector that is no number is never kept:
// the card that carries it is refused before it is written.
void takeSectorKey(LocalSettings& s, const SectorKeyInput& input, int keyType)
{
    s.sectors = input.sectors;
    s.sectorKeyType = keyType;
    s.sectorKey = SectorKeyToStore(keyType, input.keyText);
}
const QList<Field> kSectorKeyFields = { Field::Sectors, Field::SectorKeyType, Field::SectorKey };

// kind: the card as the operator knows it, as the card-write journal lists it.
SettingCard card(const QString& kind, CardImageBuilder image, bool adminOnly = false)
{
    SettingCard c;
    c.image = std::move(image);
    c.adminOnly = adminOnly;
    c.after.kind = kind;
    c.after.target = QStringLiteral("设置卡");
    return c;
}

// The card carries these settings: its bookkeeping saves them once it was written.
void carry(SettingCard& c, const LocalSettings& settings, const QList<Field>& fields)
{
    QJsonArray pairs;
    for (const auto& [column, value] : Settings::columnTexts(settings, fields))
        pairs.append(QJsonArray { column, value });
    c.after.step = CardJournal::kSettingsStep;
    c.after.data = { { QStringLiteral("columns"), pairs } };
}

} // namespace

CardImageBuilder SettingCard::builder() const
{
    return [check = check, image = image](const LocalSettings& settings, CardImage& out, QString* error) {
        return (!check || check(error)) && image(settings, out, error);
    };
}

namespace SettingCards {

SettingCard immediateControl(bool mainFloor, const QString& floorBits)
{
    return card(
        QStringLiteral("立即管控卡"),
        [mainFloor, floorBits](const LocalSettings& s, CardImage& image, QString* error) {
            return BuildImmediateControlCard(s, mainFloor, floorBits, image, error);
        },
        kAdminOnly);
}

SettingCard timedControl(const TimedControlInput& input)
{
    return card(
        QStringLiteral("定时管控卡"),
        [input](const LocalSettings& s, CardImage& image, QString* error) {
            return BuildTimedControlCard(s, input, image, error);
        },
        kAdminOnly);
}

SettingCard switchCard()
{
    return card(QStringLiteral("开关卡"), BuildSwitchCard, kAdminOnly);
}

SettingCard controlDisable()
{
    SettingCard c = card(QStringLiteral("管控卡禁止卡"), BuildControlDisableCard);
    c.ownTexts
        = QStringList { QStringLiteral("制作成功！请到电梯内刷卡，长响禁止楼层管控，短响允许楼层管控") };
    for (int result = CardResult::PortNotOpened; result <= CardResult::SectorFailed; ++result)
        c.ownTexts << CardResultText(result);
    return c;
}

SettingCard functionCard1(bool propertyCpuCard, bool ownerDynamicCode)
{
    SettingCard c = card(QStringLiteral("功能卡1"),
        [propertyCpuCard, ownerDynamicCode](const LocalSettings& s, CardImage& image, QString* error) {
            return BuildFunctionCard1(s, propertyCpuCard, ownerDynamicCode, image, error);
        });
    LocalSettings carried;
    carried.propertyCardType = propertyCpuCard ? 0 : 1;
    carried.ownerCardType = ownerDynamicCode ? 2 : 1;
    carry(c, carried, { Field::PropertyCardType, Field::OwnerCardType });
    return c;
}

SettingCard functionCard(const FunctionChoices& choices)
{
    SettingCard c
        = card(QStringLiteral("功能卡"), [choices](const LocalSettings& s, CardImage& image, QString* error) {
              return BuildFunctionCard(s, choices, image, error);
          });
    LocalSettings carried;
    takeChoices(carried, choices);
    carry(c, carried, kChoiceFields);
    return c;
}

SettingCard clearCard(const std::array<bool, 6>& clearItems)
{
    return card(
        QStringLiteral("清零卡"),
        [clearItems](const LocalSettings& s, CardImage& image, QString* error) {
            return BuildClearCard(s, clearItems, image, error);
        },
        kAdminOnly);
}

SettingCard numberLock()
{
    return card(QStringLiteral("编号锁定卡"), BuildNumberLockCard, kAdminOnly);
}

SettingCard functionLock()
{
    return card(QStringLiteral("功能锁定卡"), BuildFunctionLockCard, kAdminOnly);
}

SettingCard timeCard(const QDateTime& at)
{
    return card(QStringLiteral("时间卡"), [at](const LocalSettings& s, CardImage& image, QString* error) {
        return BuildTimeCard(s, at.isValid() ? at : Clock::now(), image, error);
    });
}

SettingCard dataWipe()
{
    SettingCard c = card(QStringLiteral("清除卡数据"), [](const LocalSettings&, CardImage& image, QString*) {
        image = BuildDataWipeImage();
        return true;
    });
    c.ownTexts = QStringList { QStringLiteral("清除成功！"), QStringLiteral("计算机COM口未能打开！"),
        QStringLiteral("没有检测到IC卡！"), QStringLiteral("IC卡密码校验错误！"),
        QStringLiteral("数据写入失败！") };
    c.question = QStringLiteral("确定要清除卡中所有数据吗?请谨慎操作");
    return c;
}

SettingCard elevatorNumberCard(const Elevator& elevator)
{
    SettingCard c = card(
        QStringLiteral("电梯编号卡"), [elevator](const LocalSettings& s, CardImage& image, QString* error) {
            return BuildElevatorNoCard(s, elevator, image, error);
        });
    c.after.target = QStringLiteral("电梯 %1").arg(numberText(elevator.number));
    c.after.controller = elevator.number;
    return c;
}

SettingCard sectorSetting(const SectorKeyInput& input)
{
    SettingCard c = card(
        QStringLiteral("扇区设置卡"), [input](const LocalSettings& s, CardImage& image, QString* error) {
            return BuildSectorSettingCard(s, input, image, error);
        });
    c.check = [input](QString* error) { return checkSectorKey(input, input.keyType, error); };
    LocalSettings carried;
    takeSectorKey(carried, input, input.keyType);
    carry(c, carried, kSectorKeyFields);
    return c;
}

SettingCard sectorLock()
{
    return card(QStringLiteral("扇区锁定卡"), BuildSectorLockCard, kAdminOnly);
}

SettingCard factorySetting(const FactorySettingInput& input)
{
    // A chooser with nothing chosen goes on the card as item 0; the settings keep what the
    // card carried.
    const int keyType = qMax(0, input.sectorKey.keyType);
    const int blacklistKind = qMax(0, input.blacklistKind);
    SettingCard c
        = card(QStringLiteral("出厂设置卡"), [input](const LocalSettings&, CardImage& image, QString* error) {
              return BuildFactorySettingCard(input, image, error);
          });
    c.check = [input, keyType](QString* error) {
        return fits(input.communityNumber, 2, QStringLiteral("小区号"), error)
            && checkSectorKey(input.sectorKey, keyType, error);
    };
    LocalSettings carried;
    carried.communityNumber = input.communityNumber;
    takeSectorKey(carried, input.sectorKey, keyType);
    takeChoices(carried, input.choices);
    carried.blacklistKind = blacklistKind;
    carried.usageLog = input.usageLog;
    carry(c, carried,
        QList<Field> { Field::CommunityNumber } + kSectorKeyFields + kChoiceFields
            + QList<Field> { Field::BlacklistKind, Field::UsageLog });
    return c;
}

SettingCard ownerCardChange(const OwnerCardChangeInput& input)
{
    SettingCard c = card(
        QStringLiteral("用户卡变更卡"),
        [input](const LocalSettings& s, CardImage& image, QString* error) {
            return BuildOwnerCardChangeCard(s, input, image, error);
        },
        kAdminOnly);
    c.check = [input](QString* error) {
        return fits(input.oldCheckWord, 1, QStringLiteral("旧加密字"), error)
            && fits(input.newCheckWord, 1, QStringLiteral("新加密字"), error);
    };
    // A word that is missing or a date that is not valid is never kept: the card's builder
    // refuses it.
    LocalSettings carried;
    carried.oldOwnerCheckWord = input.oldCheckWord.value_or(0);
    carried.ownerCheckWord = input.newCheckWord.value_or(0);
    carried.ownerTransitionDate = input.transitionDate;
    carried.ownerDateLimit = input.dateLimit;
    carried.ownerUnlimitedAllowed = input.unlimitedAfterTransition;
    carry(c, carried,
        { Field::OldOwnerCheckWord, Field::OwnerCheckWord, Field::OwnerTransitionDate, Field::OwnerDateLimit,
            Field::OwnerUnlimitedAllowed });
    return c;
}

SettingCard propertyCardChange(const std::optional<int>& encryptionByte, bool unlimited)
{
    SettingCard c = card(
        QStringLiteral("物业卡变更卡"),
        [encryptionByte, unlimited](const LocalSettings& s, CardImage& image, QString* error) {
            return BuildPropertyCardChangeCard(s, encryptionByte, unlimited, image, error);
        },
        kAdminOnly);
    c.check = [encryptionByte](
                  QString* error) { return fits(encryptionByte, 1, QStringLiteral("加密字节"), error); };
    LocalSettings carried;
    carried.propertyCheckByte = encryptionByte.value_or(0);
    carried.propertyUnlimitedAllowed = unlimited;
    carry(c, carried, { Field::PropertyCheckByte, Field::PropertyUnlimitedAllowed });
    return c;
}

SettingCard recordTransfer(const std::optional<int>& number)
{
    SettingCard c = card(
        QStringLiteral("使用记录转存卡"),
        [number](const LocalSettings& s, CardImage& image, QString* error) {
            return BuildRecordTransferCard(s, number, image, error);
        },
        kAdminOnly);
    c.check = [number](QString* error) { return fits(number, 1, QStringLiteral("转存卡数值"), error); };
    return c;
}

SettingCard recordClear()
{
    return card(QStringLiteral("清除简化使用记录卡"), BuildRecordClearCard, kAdminOnly);
}

} // namespace SettingCards

bool saveCarriedSettings(const QJsonObject& data, QString* error)
{
    Columns columns;
    for (const QJsonValue& pair : data.value(QStringLiteral("columns")).toArray())
        columns.append({ pair.toArray().at(0).toString(), pair.toArray().at(1).toString() });
    return saveSettings(columns, error);
}

CardRoadOutcome makeSettingCard(
    const SettingCard& card, bool changeKeys, const CardProgress& progress, const QString& port)
{
    CardRoadOutcome out = makeCard(card.builder(), changeKeys, progress, card.after, port);
    if (!card.ownTexts.isEmpty() && out.result >= 0) {
        out.caption = QStringLiteral("提示");
        if (out.result < int(card.ownTexts.size()))
            out.message = card.ownTexts.at(out.result);
    }
    return out;
}
