#include "cards/FunctionCards.h"

#include "cards/CardFields.h"
#include "cards/HexText.h"

QString FunctionBytes(CardFields& fields, const FunctionChoices& choices)
{
    const std::array<std::pair<int, const char*>, 4> items { { { choices.ownerCardType, "用户卡类型" },
        { choices.propertyCardType, "物业卡类型" }, { choices.rs485Protocol1, "4851协议" },
        { choices.rs485Protocol2, "4852协议" } } };
    QString bytes;
    for (const auto& [index, name] : items) {
        fields.chosen(index, QString::fromUtf8(name));
        bytes += ByteToHex(index & 0xFF);
    }
    bytes += QStringLiteral("00");
    return bytes + SettingCheckByte(bytes);
}

bool BuildFunctionCard1(const LocalSettings& settings, bool propertyCpuCard, bool ownerDynamicCode,
    CardImage& image, QString* error)
{
    const QString tail = QStringLiteral("FF") + FlagByte(propertyCpuCard, "01", "FF")
        + FlagByte(ownerDynamicCode, "11", "02") + Repeat('F', 16);
    return BuildPlainSettingCard(settings.communityNumber, kMarkSettingCard, "09", tail, image, error);
}

bool BuildFunctionCard(
    const LocalSettings& settings, const FunctionChoices& choices, CardImage& image, QString* error)
{
    CardFields f;
    CardImage built;
    built.blocks[0] = SettingHeader(f, settings.communityNumber, kMarkSettingCard, "0B")
        + FunctionBytes(f, choices) + Repeat('F', 10);
    FillUnusedBlocks(built, 1, 11);
    return f.finish(built, image, error);
}

bool BuildClearCard(
    const LocalSettings& settings, const std::array<bool, 6>& clearItems, CardImage& image, QString* error)
{
    QString tail = QStringLiteral("FFFFFF");
    for (const bool ticked : clearItems)
        tail += FlagByte(ticked, "11", "FF");
    return BuildPlainSettingCard(
        settings.communityNumber, kMarkSettingCard, "08", tail + QStringLiteral("FFFF"), image, error);
}

bool BuildNumberLockCard(const LocalSettings& settings, CardImage& image, QString* error)
{
    return BuildPlainSettingCard(
        settings.communityNumber, kMarkSettingCard, "0C", Repeat('F', 20), image, error);
}

bool BuildFunctionLockCard(const LocalSettings& settings, CardImage& image, QString* error)
{
    return BuildPlainSettingCard(
        settings.communityNumber, kMarkSettingCard, "0D", Repeat('F', 20), image, error);
}

bool BuildTimeCard(const LocalSettings& settings, const QDateTime& now, CardImage& image, QString* error)
{
    if (!now.isValid()) {
        if (error)
            *error = QStringLiteral("当前时间无效");
        return false;
    }
    const QDate date = now.date();
    const QTime time = now.time();
    const QString tail = QStringLiteral("00") + ByteToHex(time.minute()) + ByteToHex(time.hour())
        + ByteToHex(date.day()) + ByteToHex(date.month()) + YearDigitsByte(date)
        + ByteToHex(date.dayOfWeek() % 7) + QStringLiteral("FFFFFFFF");
    return BuildPlainSettingCard(settings.communityNumber, kMarkSettingCard, "0A", tail, image, error);
}

CardImage BuildDataWipeImage()
{
    CardImage image;
    FillUnusedBlocks(image, 0, 11);
    return image;
}
