#include "registers/SettingCards.h"

#include "cards/Clock.h"
#include "cards/DateTimeText.h"
#include "db/Settings.h"

#include <QRegularExpression>

#include <set>

namespace {

using Columns = QList<QPair<QString, QString>>;

// Who may make a card: an administrator, or anyone.
constexpr bool kAdminOnly = true;

const QString kOn = QStringLiteral("开");
const QString kOff = QStringLiteral("关");

bool refuse(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// A decimal value that the card carries in `bytes` bytes must fit them. A text that is not a
// number is left to the card's builder, which names the field.
bool fits(const QString& text, int bytes, const QString& field, QString* error)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    const qint64 top = bytes == 1 ? 255 : 65535;
    if (!ok || (value >= 0 && value <= top))
        return true;
    return refuse(error, QStringLiteral("%1须在0到%2之间：“%3”").arg(field).arg(top).arg(text));
}

// The five sectors each fit a byte and are different: two equal sectors would put two parts of
// every later card in one sector.
bool checkSectors(const std::array<QString, 5>& sectors, QString* error)
{
    std::set<qint64> seen;
    for (int i = 0; i < 5; ++i) {
        const QString field = QStringLiteral("扇区%1").arg(i + 1);
        if (!fits(sectors[i], 1, field, error))
            return false;
        bool ok = false;
        const qint64 value = sectors[i].trimmed().toLongLong(&ok);
        if (ok && !seen.insert(value).second)
            return refuse(error, QStringLiteral("五个扇区不能重复：%1号扇区出现两次").arg(value));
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
    return checkSectors(input.sectors, error) && checkFixedKey(keyType, input.spSkinEdit12, error);
}

AfterCardWritten saving(const Columns& columns)
{
    return [columns](const LocalSettings&, QString* error) { return saveSettings(columns, error); };
}

QString decimal(int value)
{
    return QString::number(value);
}

QString flag(bool set)
{
    return set ? QStringLiteral("1") : QStringLiteral("0");
}

Columns functionColumns(const FunctionChoices& c)
{
    return { { QStringLiteral("业主安全级别"), decimal(c.spSkinComboBox4) },
        { QStringLiteral("物业安全级别"), decimal(c.spSkinComboBox5) },
        { QStringLiteral("4851协议"), decimal(c.spSkinComboBox3) },
        { QStringLiteral("4852协议"), decimal(c.spSkinComboBox2) } };
}

Columns sectorKeyColumns(const SectorKeyInput& input, int keyType)
{
    Columns columns;
    for (int i = 0; i < 5; ++i)
        columns.append({ QStringLiteral("扇区%1").arg(i + 1), input.sectors[i].trimmed() });
    columns.append({ QStringLiteral("卡密码类型"), decimal(keyType) });
    columns.append({ QStringLiteral("卡密码"), SectorKeyToStore(keyType, input.spSkinEdit12) });
    return columns;
}

// A date as the config row keeps it; a text that is no date stays as it is (the builder has
// refused it before anything is saved).
QString dateText(const QString& text)
{
    const QDate date = ParseDateText(text);
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : text;
}

SettingCard card(CardImageBuilder image, bool adminOnly = false)
{
    SettingCard c;
    c.image = std::move(image);
    c.adminOnly = adminOnly;
    return c;
}

} // namespace

CardImageBuilder SettingCard::builder() const
{
    return [check = check, image = image](const LocalSettings& settings, CardImage& out, QString* error) {
        return (!check || check(error)) && image(settings, out, error);
    };
}

namespace SettingCards {

SettingCard immediateControl(bool mainfloor, const QString& floorBits)
{
    return card(
        [mainfloor, floorBits](const LocalSettings& s, CardImage& image, QString* error) {
            return BuildImmediateControlCard(s, mainfloor, floorBits, image, error);
        },
        kAdminOnly);
}

SettingCard timedControl(const TimedControlInput& input)
{
    return card([input](const LocalSettings& s, CardImage& image,
                    QString* error) { return BuildTimedControlCard(s, input, image, error); },
        kAdminOnly);
}

SettingCard switchCard()
{
    return card(BuildSwitchCard, kAdminOnly);
}

SettingCard controlDisable()
{
    SettingCard c = card(BuildControlDisableCard);
    c.ownTexts
        = QStringList { QStringLiteral("制作成功！请到电梯内刷卡，长响禁止楼层管控，短响允许楼层管控") };
    for (int result = CardResult::PortNotOpened; result <= CardResult::SectorFailed; ++result)
        c.ownTexts << CardResultText(result);
    return c;
}

SettingCard functionCard1(bool sx1, bool sx2)
{
    SettingCard c = card([sx1, sx2](const LocalSettings& s, CardImage& image, QString* error) {
        return BuildFunctionCard1(s, sx1, sx2, image, error);
    });
    c.after = saving({ { QStringLiteral("物业安全级别"), sx1 ? QStringLiteral("0") : QStringLiteral("1") },
        { QStringLiteral("业主安全级别"), sx2 ? QStringLiteral("2") : QStringLiteral("1") } });
    return c;
}

SettingCard functionCard(const FunctionChoices& choices)
{
    SettingCard c = card([choices](const LocalSettings& s, CardImage& image, QString* error) {
        return BuildFunctionCard(s, choices, image, error);
    });
    c.after = saving(functionColumns(choices));
    return c;
}

SettingCard clearCard(const std::array<bool, 6>& Crb)
{
    return card([Crb](const LocalSettings& s, CardImage& image,
                    QString* error) { return BuildClearCard(s, Crb, image, error); },
        kAdminOnly);
}

SettingCard numberLock()
{
    return card(BuildNumberLockCard, kAdminOnly);
}

SettingCard functionLock()
{
    return card(BuildFunctionLockCard, kAdminOnly);
}

SettingCard timeCard(const QDateTime& at)
{
    return card([at](const LocalSettings& s, CardImage& image, QString* error) {
        return BuildTimeCard(s, at.isValid() ? at : Clock::now(), image, error);
    });
}

SettingCard dataWipe()
{
    SettingCard c = card([](const LocalSettings&, CardImage& image, QString*) {
        image = BuildDataWipeImage();
        return true;
    });
    c.ownTexts = QStringList { QStringLiteral("清除成功！"), QStringLiteral("计算机COM口未能打开！"),
        QStringLiteral("没有检测到IC卡！"), QStringLiteral("IC卡密码校验错误！"),
        QStringLiteral("数据写入失败！") };
    c.question = QStringLiteral("确定要清除卡中所有数据吗?请谨慎操作");
    return c;
}

SettingCard sectorSetting(const SectorKeyInput& input)
{
    SettingCard c = card([input](const LocalSettings& s, CardImage& image, QString* error) {
        return BuildSectorSettingCard(s, input, image, error);
    });
    c.check = [input](QString* error) { return checkSectorKey(input, input.spSkinComboBox6, error); };
    c.after = saving(sectorKeyColumns(input, input.spSkinComboBox6));
    return c;
}

SettingCard sectorLock()
{
    return card(BuildSectorLockCard, kAdminOnly);
}

SettingCard factorySetting(const FactorySettingInput& input)
{
    // A chooser with nothing chosen goes on the card as item 0; the settings keep what the
    // card carried.
    const int keyType = qMax(0, input.sectorKey.spSkinComboBox6);
    const int blacklistKind = qMax(0, input.spSkinComboBox7);
    SettingCard c = card([input](const LocalSettings&, CardImage& image, QString* error) {
        return BuildFactorySettingCard(input, image, error);
    });
    c.check = [input, keyType](QString* error) {
        return fits(input.spSkinEdit13, 2, QStringLiteral("小区号"), error)
            && checkSectorKey(input.sectorKey, keyType, error);
    };
    Columns columns { { QStringLiteral("xqno"), input.spSkinEdit13.trimmed() } };
    columns += sectorKeyColumns(input.sectorKey, keyType);
    columns += functionColumns(input.choices);
    columns.append({ QStringLiteral("黑名单类型"), decimal(blacklistKind) });
    columns.append({ QStringLiteral("使用记录开关"), input.spSkinCheckRadioBox3 ? kOn : kOff });
    c.after = saving(columns);
    return c;
}

SettingCard ownerCardChange(const OwnerCardChangeInput& input)
{
    SettingCard c = card([input](const LocalSettings& s, CardImage& image,
                             QString* error) { return BuildOwnerCardChangeCard(s, input, image, error); },
        kAdminOnly);
    c.check = [input](QString* error) {
        return fits(input.spSkinEdit14, 1, QStringLiteral("旧加密字"), error)
            && fits(input.spSkinEdit17, 1, QStringLiteral("新加密字"), error);
    };
    c.after = saving({ { QStringLiteral("OldUserCheck"), input.spSkinEdit14.trimmed() },
        { QStringLiteral("UserCheck"), input.spSkinEdit17.trimmed() },
        { QStringLiteral("UserEffectDate"), dateText(input.spSkinDateEdit1) },
        { QStringLiteral("UserLessThanDate"), dateText(input.spSkinDateEdit2) },
        { QStringLiteral("UserLimitedEn"), flag(input.spSkinCheckRadioBox2) } });
    return c;
}

SettingCard propertyCardChange(const QString& encryptionByte, bool unlimited)
{
    SettingCard c = card(
        [encryptionByte, unlimited](const LocalSettings& s, CardImage& image, QString* error) {
            return BuildPropertyCardChangeCard(s, encryptionByte, unlimited, image, error);
        },
        kAdminOnly);
    c.check = [encryptionByte](
                  QString* error) { return fits(encryptionByte, 1, QStringLiteral("加密字节"), error); };
    c.after = saving({ { QStringLiteral("AdminCheck"), encryptionByte.trimmed() },
        { QStringLiteral("AdminLimitedEn"), flag(unlimited) } });
    return c;
}

SettingCard recordTransfer(const QString& number)
{
    SettingCard c = card([number](const LocalSettings& s, CardImage& image,
                             QString* error) { return BuildRecordTransferCard(s, number, image, error); },
        kAdminOnly);
    c.check = [number](QString* error) { return fits(number, 1, QStringLiteral("转存卡数值"), error); };
    return c;
}

SettingCard recordClear()
{
    return card(BuildRecordClearCard, kAdminOnly);
}

} // namespace SettingCards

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
