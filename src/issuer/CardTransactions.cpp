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

// Asks for the card on an open port. A card issuer answers even when no card lies on it: a
// line that stays silent to both requests has no card issuer on it (a terminal left behind by
// a simulator that is gone, a port where something else is attached).
int requestCard(CardIssuerLink& link, const QString& port, CardUid& uid, quint8& kind, QString* error)
{
    bool answered = false;
    if (RequestCardWithRetry(link, uid, kind, &answered))
        return CardResult::Success;
    if (answered)
        return CardResult::NoCard;
    return fail(
        CardResult::PortNotOpened, QStringLiteral("串口%1上没有读写器应答").arg(port.trimmed()), error);
}

// Opens the port and asks for the card: Success with uid and kind set, else the CardResult
// (*error as for requestCard). The link closes what it opened on every way out. The opening's
// outcome is appended to *lines as "串口<port>:打开成功" or "串口<port>:打开失败".
int openAndRequestCard(CardIssuerLink& link, const QString& port, CardUid& uid, quint8& kind,
    const CardProgress& progress, QString* error, QStringList* lines = nullptr)
{
    const bool opened = link.OpenComPort(port) == CardIssuerLink::kOpened;
    if (lines)
        *lines << QStringLiteral("串口") + port
                + (opened ? QStringLiteral(":打开成功") : QStringLiteral(":打开失败"));
    if (!opened)
        return fail(CardResult::PortNotOpened, link.openFailureText(), error);
    report(progress, 10);
    return requestCard(link, port, uid, kind, error);
}

// Fills the configured sectors (a card of kind 2 has fixed areas and keeps sectors as given) and
// loads the card's sector key; a wrong key shows up as failed sectors. Returns Success or
// SettingsInvalid with *error.
int loadSectorKey(CardIssuerLink& link, const LocalSettings& settings, const CardUid& uid, quint8 kind,
    std::array<quint8, 5>& sectors, QString* error)
{
    QString invalid;
    if (kind != kFixedAreaCardKind && !ConfiguredSectors(settings, sectors, &invalid))
        return fail(CardResult::SettingsInvalid, invalid, error);
    const CardKey key = SectorKey(settings, uid);
    link.LoadCardKey(key, key);
    return CardResult::Success;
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

// The read transaction: fills blocks sector by sector and returns the CardResult.
int readCardBlocks(const LocalSettings& settings, std::array<QString, 15>& blocks,
    const CardProgress& progress, QStringList* lines, QString* error)
{
    CardLinkBusy busy;
    if (!busy.acquired())
        return fail(CardResult::Busy, busyMessage(), error);
    CardIssuerLink link;
    CardUid uid {};
    quint8 kind = 0;
    if (const int found = openAndRequestCard(link, settings.port, uid, kind, progress, error, lines);
        found != CardResult::Success)
        return found;
    std::array<quint8, 5> sectors {};
    if (const int loaded = loadSectorKey(link, settings, uid, kind, sectors, error);
        loaded != CardResult::Success)
        return loaded;

    int failed = 0;
    for (int i = 0; i < 5; ++i) {
        report(progress, 75 + 5 * i);
        SectorData data {};
        if (!link.ReadSectorData(ReadSectorNumber(i, kind, sectors), data)) {
            ++failed; // the next sector is still read
            continue;
        }
        for (int slot = 0; slot < 3; ++slot)
            blocks[3 * i + slot] = BlockBytesToText(data.data() + 16 * slot);
    }
    if (failed > 0)
        return CardResult::SectorFailed;
    // A card of kind 2 keeps block 2 in the first slot of its area 1, read here as block 12.
    if (kind == kFixedAreaCardKind)
        blocks[2] = blocks[12];
    report(progress, 100);
    link.SendDoneSignal();
    return CardResult::Success;
}

} // namespace

bool RequestCardWithRetry(CardIssuerLink& link, CardUid& uid, quint8& kind, bool* answered)
{
    if (answered)
        *answered = false;
    if (link.RequestCard(uid, kind))
        return true;
    const bool firstAnswered = !link.lastReply().isEmpty();
    PauseWithEvents(kRetryPauseMs);
    RunQueuedEvents();
    const bool found = link.RequestCard(uid, kind);
    if (answered)
        *answered = firstAnswered || !link.lastReply().isEmpty();
    return found;
}

int WriteCard(const LocalSettings& settings, CardImage image, bool changeKeys, const CardProgress& progress,
    QString* error, const CardAboutToBeWritten& aboutToWrite)
{
    CardLinkBusy busy;
    if (!busy.acquired())
        return fail(CardResult::Busy, busyMessage(), error);
    const quint8 word = SignatureWord(settings, ImageTypeCode(image));
    quint8 fifth = 0;
    QString invalid;
    if (!ConfiguredSector(settings, 4, fifth, &invalid))
        return fail(CardResult::SettingsInvalid, invalid, error);

    CardIssuerLink link;
    CardUid uid {};
    quint8 kind = 0;
    if (const int found = openAndRequestCard(link, settings.port, uid, kind, progress, error);
        found != CardResult::Success)
        return found;
    if (image.builtFor && *image.builtFor != uid)
        return CardResult::CardChanged;
    std::array<quint8, 5> sectors { 0, 0, 0, 0, fifth };
    if (const int loaded = loadSectorKey(link, settings, uid, kind, sectors, error);
        loaded != CardResult::Success)
        return loaded;
    report(progress, 20);
    if (changeKeys && !changeSectorKeys(link, kind, sectors, progress))
        return CardResult::KeyChangeFailed;

    report(progress, 50);
    SectorData before {};
    const bool carried = link.ReadSectorData(fifth, before);
    const CardBlocks blocks
        = PrepareCardImage(image, uid, word, carried ? std::optional(before) : std::nullopt);
    if (aboutToWrite && !aboutToWrite(uid, BlocksAsRead(blocks, kind), error))
        return CardResult::NotNoted;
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
    // The blocks are handed over only when every sector was read: a failed read shows nothing
    // that could pass for the card's content.
    std::array<QString, 15> blocks = image.blocks;
    image.result = readCardBlocks(settings, blocks, progress, lines, error);
    if (image.result == CardResult::Success)
        image.blocks = blocks;
}

int ReadCardUid(const LocalSettings& settings, CardUid& uid, QString* error)
{
    CardLinkBusy busy;
    if (!busy.acquired())
        return fail(CardResult::Busy, busyMessage(), error);
    CardIssuerLink link;
    quint8 kind = 0;
    return openAndRequestCard(link, settings.port, uid, kind, {}, error);
}

int ReadFirstBlock(const LocalSettings& settings, CardUid& uid, QString& block0, QString* error,
    const std::optional<CardUid>& known)
{
    CardLinkBusy busy;
    if (!busy.acquired())
        return fail(CardResult::Busy, busyMessage(), error);
    CardIssuerLink link;
    quint8 kind = 0;
    block0.clear();
    if (const int found = openAndRequestCard(link, settings.port, uid, kind, {}, error);
        found != CardResult::Success || uid == known)
        return found;
    std::array<quint8, 5> sectors {};
    if (const int loaded = loadSectorKey(link, settings, uid, kind, sectors, error);
        loaded != CardResult::Success)
        return loaded;
    SectorData data {};
    if (!link.ReadSectorData(ReadSectorNumber(0, kind, sectors), data))
        return CardResult::SectorFailed;
    block0 = BlockBytesToText(data.data()); // block 0 leads the first area of either card kind
    return CardResult::Success;
}

namespace {

// The message of every CardResult after a write, and the result line the read-card tab shows for
// it; a read without a line of its own shows the write's message.
struct ResultTexts {
    int code;
    const char16_t* written;
    const char16_t* read;
};

constexpr ResultTexts kResultTexts[] = {
    { CardResult::Success, u"制作成功！", u"读卡信息成功！" },
    { CardResult::PortNotOpened, u"未检测到读写器！", u"警告：串口号有误,请检查！" },
    { CardResult::NoCard, u"未检测到有效IC卡！", u"提示：未检测到IC卡！" },
    { CardResult::KeyChangeFailed, u"IC卡密码校验错误！", u"提示：卡密码校验错误！" },
    { CardResult::SectorFailed, u"信息写入失败！", u"错误：读卡失败！" },
    { CardResult::SettingsInvalid, u"扇区或加密字设置有误！", nullptr },
    { CardResult::Busy, u"读写器正忙，请稍后再试！", nullptr },
    { CardResult::CardChanged, u"卡片已更换，请重新制卡！", nullptr },
    { CardResult::NotNoted, u"数据库无法记录，未写卡！", nullptr },
};

const ResultTexts* resultTexts(int code)
{
    for (const ResultTexts& texts : kResultTexts)
        if (texts.code == code)
            return &texts;
    return nullptr;
}

} // namespace

QString CardResultText(int code)
{
    const ResultTexts* texts = resultTexts(code);
    return texts ? QString::fromUtf16(texts->written) : QString();
}

QString ReadResultText(int code)
{
    const ResultTexts* texts = resultTexts(code);
    if (!texts)
        return QString();
    return QString::fromUtf16(texts->read ? texts->read : texts->written);
}
