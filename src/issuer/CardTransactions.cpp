#include "issuer/CardTransactions.h"

#include "issuer/CardIssuerLink.h"
#include "issuer/CardLinkBusy.h"
#include "issuer/EventWait.h"

namespace {

constexpr int kRetryPauseMs = 10;

void report(const CardProgress& progress, int position)
{
    if (progress)
        progress(position);
}

int fail(int code, const QString& message, QString* error)
{
    if (error)
        *error = message;
    return code;
}

QString busyMessage()
{
    return QStringLiteral("另一张卡正在读写，请等它完成后再试！");
}

// Sets the sector keys to the loaded key: once for the whole card of kind 2 (area 0), else
// sector by sector, stopping at the first refusal.
bool changeSectorKeys(
    CardIssuerLink& link, quint8 kind, const std::array<quint8, 5>& sectors, const CardProgress& progress)
{
    if (kind == kFixedAreaCardKind)
        return link.ChangeCardKey(0) == 0;
    for (int i = 0; i < 5; ++i) {
        report(progress, 25 + 5 * i);
        if (link.ChangeCardKey(sectors[i]) != 0)
            return false;
    }
    return true;
}

} // namespace

bool RequestCardWithRetry(CardIssuerLink& link, CardUid& uid, quint8& kind)
{
    if (link.RequestCard(uid, kind))
        return true;
    PauseWithEvents(kRetryPauseMs);
    RunQueuedEvents();
    return link.RequestCard(uid, kind);
}

int WriteCard(const LocalSettings& settings, CardImage image, bool changeKeys, const CardProgress& progress,
    QString* error)
{
    CardLinkBusy busy;
    if (!busy.acquired())
        return fail(CardResult::Busy, busyMessage(), error);
    quint8 word = 0;
    quint8 fifth = 0;
    QString invalid;
    if (!SignatureWord(settings, ImageTypeCode(image), word, &invalid)
        || !ConfiguredSector(settings, 4, fifth, &invalid))
        return fail(CardResult::SettingsInvalid, invalid, error);

    CardIssuerLink link;
    if (link.OpenComPort(settings.port) != CardIssuerLink::kOpened)
        return CardResult::PortNotOpened; // the link closes what it opened
    report(progress, 10);
    CardUid uid {};
    quint8 kind = 0;
    if (!RequestCardWithRetry(link, uid, kind))
        return CardResult::NoCard;
    std::array<quint8, 5> sectors { 0, 0, 0, 0, fifth };
    if (kind != kFixedAreaCardKind && !ConfiguredSectors(settings, sectors, &invalid))
        return fail(CardResult::SettingsInvalid, invalid, error);

    const CardKey key = SectorKey(settings, uid);
    link.LoadCardKey(key, key); // a wrong key shows up as failed sectors
    report(progress, 20);
    if (changeKeys && !changeSectorKeys(link, kind, sectors, progress))
        return CardResult::KeyChangeFailed;

    report(progress, 50);
    SectorData before {};
    const bool carried = link.ReadSectorData(fifth, before);
    const CardBlocks blocks
        = PrepareCardImage(image, uid, word, carried ? std::optional(before) : std::nullopt);
    const SectorBuffers buffers = LayOutSectors(blocks, kind);

    int failed = 0;
    for (int s = 0; s < 5; ++s) {
        report(progress, 75 + 5 * s);
        if (link.WriteSectorData(buffers[s], WriteSectorNumber(s, kind, sectors))
            != CardIssuerLink::kSectorWritten)
            ++failed; // every sector is still tried
    }
    if (failed > 0)
        return CardResult::SectorFailed;
    report(progress, 100);
    link.SendDoneSignal();
    return CardResult::Success;
}

void ReadCard(const LocalSettings& settings, CardImage& image, const CardProgress& progress,
    QStringList* lines, QString* error)
{
    CardLinkBusy busy;
    if (!busy.acquired()) {
        image.result = fail(CardResult::Busy, busyMessage(), error);
        return;
    }
    CardIssuerLink link;
    const bool opened = link.OpenComPort(settings.port) == CardIssuerLink::kOpened;
    if (lines)
        *lines << QStringLiteral("串口") + settings.port
                + (opened ? QStringLiteral(":打开成功") : QStringLiteral(":打开失败"));
    if (!opened) {
        image.result = CardResult::PortNotOpened;
        return;
    }
    report(progress, 10);
    CardUid uid {};
    quint8 kind = 0;
    if (!RequestCardWithRetry(link, uid, kind)) {
        image.result = CardResult::NoCard;
        return;
    }
    std::array<quint8, 5> sectors {};
    QString invalid;
    if (kind != kFixedAreaCardKind && !ConfiguredSectors(settings, sectors, &invalid)) {
        image.result = fail(CardResult::SettingsInvalid, invalid, error);
        return;
    }
    const CardKey key = SectorKey(settings, uid);
    link.LoadCardKey(key, key);

    int failed = 0;
    for (int i = 0; i < 5; ++i) {
        report(progress, 75 + 5 * i);
        SectorData data {};
        if (!link.ReadSectorData(ReadSectorNumber(i, kind, sectors), data)) {
            ++failed; // the next sector is still read
            continue;
        }
        for (int slot = 0; slot < 3; ++slot)
            image.blocks[3 * i + slot] = BlockBytesToText(data.data() + 16 * slot);
    }
    // A card of kind 2 keeps block 2 in the first slot of its area 1, read here as block 12.
    if (kind == kFixedAreaCardKind)
        image.blocks[2] = image.blocks[12];
    if (failed > 0) {
        image.result = CardResult::SectorFailed;
        return;
    }
    report(progress, 100);
    image.result = CardResult::Success;
    link.SendDoneSignal();
}

int ReadCardUid(const LocalSettings& settings, CardUid& uid, QString* error)
{
    CardLinkBusy busy;
    if (!busy.acquired())
        return fail(CardResult::Busy, busyMessage(), error);
    CardIssuerLink link;
    if (link.OpenComPort(settings.port) != CardIssuerLink::kOpened)
        return CardResult::PortNotOpened; // the link closes what it opened
    quint8 kind = 0;
    if (!RequestCardWithRetry(link, uid, kind))
        return CardResult::NoCard;
    return CardResult::Success;
}

QString CardResultText(int code)
{
    switch (code) {
    case CardResult::Success:
        return QStringLiteral("制作成功！");
    case CardResult::PortNotOpened:
        return QStringLiteral("未检测到读写器！");
    case CardResult::NoCard:
        return QStringLiteral("未检测到有效IC卡！");
    case CardResult::KeyChangeFailed:
        return QStringLiteral("IC卡密码校验错误！");
    case CardResult::SectorFailed:
        return QStringLiteral("信息写入失败！");
    case CardResult::SettingsInvalid:
        return QStringLiteral("扇区或加密字设置有误！");
    case CardResult::Busy:
        return QStringLiteral("读写器正忙，请稍后再试！");
    default:
        return QString();
    }
}

QString ReadResultText(int code)
{
    switch (code) {
    case CardResult::Success:
        return QStringLiteral("读卡信息成功！");
    case CardResult::PortNotOpened:
        return QStringLiteral("警告：串口号有误,请检查！");
    case CardResult::NoCard:
        return QStringLiteral("提示：未检测到IC卡！");
    case CardResult::KeyChangeFailed:
        return QStringLiteral("提示：卡密码校验错误！");
    case CardResult::SectorFailed:
        return QStringLiteral("错误：读卡失败！");
    default:
        return CardResultText(code);
    }
}
