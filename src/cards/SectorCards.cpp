#include "cards/SectorCards.h"

#include "cards/CardFields.h"
#include "cards/HexText.h"

namespace {

// The five sector numbers, two hex digits each.
QString SectorBytes(CardFields& f, const std::array<std::optional<int>, 5>& sectors)
{
    QString bytes;
    for (int i = 0; i < 5; ++i)
        bytes += f.hex2(sectors[i], QStringLiteral("扇区%1").arg(i + 1));
    return bytes;
}

} // namespace

QString SectorKeyBytes(const QString& keyEdit)
{
    const QString key = keyEdit.size() == 12 ? keyEdit : kDefaultCardKey;
    QString bytes;
    for (int i = 0; i < 12; i += 2)
        bytes += ByteToHex(Hex2ToInt(key.mid(i, 2)));
    return bytes;
}

QString SectorKeyToStore(int keyType, const QString& keyEdit)
{
    if (keyType == 0)
        return QString();
    return keyEdit.isEmpty() ? kDefaultCardKey : keyEdit;
}

bool BuildSectorSettingCard(
    const LocalSettings& settings, const SectorKeyInput& input, CardImage& image, QString* error)
{
    CardFields f;
    CardImage built;
    const QString sectors = SectorBytes(f, input.sectors);
    built.blocks[0] = SettingHeader(f, settings.communityNumber, kMarkSettingCard, "10") + sectors
        + SettingCheckByte(sectors) + Repeat('F', 10);
    f.chosen(input.keyType, QStringLiteral("卡密码类型"));
    const QString key = ByteToHex(input.keyType & 0xFF) + SectorKeyBytes(input.keyText);
    built.blocks[1] = key + SettingCheckByte(key); // 16 digits: bytes 8-15 are written as 00
    FillUnusedBlocks(built, 2, 11);
    return f.finish(built, image, error);
}

bool BuildSectorLockCard(const LocalSettings& settings, CardImage& image, QString* error)
{
    return BuildPlainSettingCard(
        settings.communityNumber, kMarkSettingCard, "11", Repeat('F', 20), image, error);
}

bool BuildFactorySettingCard(const FactorySettingInput& input, CardImage& image, QString* error)
{
    CardFields f;
    CardImage built;
    built.blocks[0] = SettingHeader(f, input.communityNumber, kMarkSettingCard, "13")
        + FunctionBytes(f, input.choices) + FlagByte(input.usageLog, "01", "00")
        + FlagByte(input.clearUsageLog, "11", "FF") + QStringLiteral("FFFFFF");
    const QString key
        = ByteToHex(qMax(0, input.sectorKey.keyType) & 0xFF) + SectorKeyBytes(input.sectorKey.keyText);
    built.blocks[1] = ByteToHex(qMax(0, input.blacklistKind) & 0xFF)
        + FlagByte(input.clearBlacklist, "11", "FF") + Repeat('F', 10)
        + FlagByte(input.clearControlStates, "11", "FF") + key + SettingCheckByte(key);
    const QString sectors = SectorBytes(f, input.sectorKey.sectors);
    built.blocks[2] = sectors + SettingCheckByte(sectors) + Repeat('F', 20);
    FillUnusedBlocks(built, 3, 11);
    return f.finish(built, image, error);
}
