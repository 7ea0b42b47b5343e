#include "cards/FloorControlCards.h"

#include "cards/CardFields.h"
#include "cards/FloorTable.h"
#include "cards/HexText.h"

#include <QRegularExpression>

namespace {

// The ten floor bytes of the 80 floor bits.
QString FloorField(CardFields& f, const QString& floorBits)
{
    static const QRegularExpression eightyBits(QStringLiteral("^[01]{80}$"));
    if (!eightyBits.match(floorBits).hasMatch())
        f.fail(QStringLiteral("楼层位须为80个“0”或“1”：“%1”").arg(floorBits));
    return FloorBitsToHex(floorBits);
}

// "00" when the "公共层" box is ticked, "01" when it is not.
QString PublicFloorFlag(bool ticked)
{
    return FlagByte(ticked, "00", "01");
}

} // namespace

bool BuildImmediateControlCard(
    const LocalSettings& settings, bool mainFloor, const QString& floorBits, CardImage& image, QString* error)
{
    CardFields f;
    CardImage built;
    // 65446 = FFA6.
    built.blocks[0] = f.hex4(settings.communityNumber, QStringLiteral("小区号")) + QStringLiteral("FFA604")
        + PublicFloorFlag(mainFloor) + FloorField(f, floorBits);
    FillUnusedBlocks(built, 1, 11);
    return f.finish(built, image, error);
}

bool BuildTimedControlCard(
    const LocalSettings& settings, const TimedControlInput& input, CardImage& image, QString* error)
{
    CardFields f;
    CardImage built;
    // 65447 = FFA7.
    built.blocks[0] = f.hex4(settings.communityNumber, QStringLiteral("小区号")) + QStringLiteral("FFA70501")
        + Repeat('F', 20);
    // Items 6 down to 0, the first written being bit 0: Monday is bit 0, Sunday bit 6.
    QString week;
    for (int i = 6; i >= 0; --i)
        week += QLatin1Char(input.weekdays[i] ? '1' : '0');
    f.valid(input.start, QStringLiteral("起始时间"));
    f.valid(input.end, QStringLiteral("截止时间"));
    built.blocks[1] = ByteToHex(static_cast<int>(BitsToInt(week))) + ByteToHex(input.start.minute())
        + ByteToHex(input.start.hour()) + ByteToHex(input.end.minute()) + ByteToHex(input.end.hour())
        + PublicFloorFlag(input.mainFloor) + FloorField(f, input.floorBits);
    FillUnusedBlocks(built, 2, 11);
    return f.finish(built, image, error);
}

bool BuildSwitchCard(const LocalSettings& settings, CardImage& image, QString* error)
{
    return BuildPlainSettingCard(
        settings.communityNumber, kMarkSettingCard, "12", Repeat('F', 20), image, error);
}

bool BuildControlDisableCard(const LocalSettings& settings, CardImage& image, QString* error)
{
    return BuildPlainSettingCard(
        settings.communityNumber, kMarkSettingCard, "17", Repeat('F', 22), image, error);
}
