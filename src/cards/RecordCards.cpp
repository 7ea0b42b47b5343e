#include "cards/RecordCards.h"

#include "cards/CardFields.h"
#include "cards/HexText.h"

namespace {

// A card of this family: block 0 = header + 22 F, block 1 = the given bytes closed by their
// check byte and filled with F, blocks 2 to 11 unused.
bool BuildWithBlock1(CardFields& f, const LocalSettings& settings, const QString& mark, const char* type,
    const QString& block1Bytes, CardImage& image, QString* error)
{
    CardImage built;
    built.blocks[0] = SettingHeader(f, settings.communityNumber, mark, type) + Repeat('F', 22);
    const QString block1 = block1Bytes + SettingCheckByte(block1Bytes);
    built.blocks[1] = block1.leftJustified(32, QLatin1Char('F'));
    FillUnusedBlocks(built, 2, 11);
    return f.finish(built, image, error);
}

} // namespace

bool BuildOwnerCardChangeCard(
    const LocalSettings& settings, const OwnerCardChangeInput& input, CardImage& image, QString* error)
{
    CardFields f;
    f.required(input.oldCheckWord, QStringLiteral("旧加密字"));
    f.required(input.newCheckWord, QStringLiteral("新加密字"));
    const QString words = f.hex2(input.oldCheckWord, QStringLiteral("旧加密字"))
        + f.hex2(input.newCheckWord, QStringLiteral("新加密字"));
    f.valid(input.transitionDate, QStringLiteral("过渡日期"));
    f.valid(input.dateLimit, QStringLiteral("日期上限"));
    const QString bytes = words + DateBytes(input.transitionDate) + DateBytes(input.dateLimit)
        + FlagByte(input.unlimitedAfterTransition, "01", "00");
    return BuildWithBlock1(f, settings, kMarkSettingCard, "18", bytes, image, error);
}

bool BuildPropertyCardChangeCard(const LocalSettings& settings, const std::optional<int>& encryptionByte,
    bool unlimited, CardImage& image, QString* error)
{
    CardFields f;
    f.required(encryptionByte, QStringLiteral("加密字节"));
    const QString bytes
        = f.hex2(encryptionByte, QStringLiteral("加密字节")) + FlagByte(unlimited, "01", "00");
    return BuildWithBlock1(f, settings, kMarkSettingCard, "19", bytes, image, error);
}

bool BuildRecordTransferCard(
    const LocalSettings& settings, const std::optional<int>& number, CardImage& image, QString* error)
{
    CardFields f;
    f.required(number, QStringLiteral("转存卡数值"));
    const QString bytes = f.hex2(number, QStringLiteral("转存卡数值")) + QStringLiteral("00");
    return BuildWithBlock1(f, settings, kMarkRecordCard, "20", bytes, image, error);
}

bool BuildRecordClearCard(const LocalSettings& settings, CardImage& image, QString* error)
{
    return BuildPlainSettingCard(
        settings.communityNumber, kMarkRecordCard, "21", Repeat('F', 22), image, error);
}
