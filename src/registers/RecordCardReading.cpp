/*
 * Reads the record area of a record card through the card issuer. It takes the link's busy guard,
 * opens the configured port and finds a card. It then loads the key derived from the card's UID
 * and reads sectors kFirstSector to kLastSector in order, appending each into one byte array.
 * Progress and the box lines are reported along the way.
 */
#include "registers/RecordCardReading.h"

#include "issuer/CardIssuerLink.h"
#include "issuer/CardLinkBusy.h"
#include "issuer/EventWait.h"
#include "reading/UsageRecords.h"

namespace {

void report(const CardProgress& progress, int position)
{
    if (progress)
        progress(position);
}

void addLine(QStringList* lines, const QString& line)
{
    if (lines)
        *lines << line;
}

} // namespace

int ReadRecordCard(const LocalSettings& settings, QByteArray* area, const CardProgress& progress,
    QStringList* lines, QString* error, CardUid* uidRead)
{
    // Cleared first, so every early return leaves *area empty and only a full read fills it.
    area->clear();
    CardLinkBusy busy;
    // Another card operation holds the link, so nothing is opened.
    if (!busy.acquired()) {
        if (error)
            *error = CardResultText(CardResult::Busy);
        return CardResult::Busy;
    }
    CardIssuerLink link;
    const bool opened = link.OpenComPort(settings.port) == CardIssuerLink::kOpened;
    addLine(lines,
        QStringLiteral("串口") + settings.port
            + (opened ? QStringLiteral(":打开成功") : QStringLiteral(":打开失败")));
    if (!opened) {
        addLine(lines, link.openFailureText()); // why, on the next line
        return CardResult::PortNotOpened; // the link closes what it opened
    }
    report(progress, 10);
    CardUid uid {};
    quint8 kind = 0;
    if (!RequestCardWithRetry(link, uid, kind)) {
        addLine(lines, QStringLiteral("未找到卡"));
        return CardResult::NoCard;
    }
    if (uidRead)
        *uidRead = uid;
    // The controllers write record cards under the card's own key, whatever key the owner
    // cards of this installation use.
    const CardKey key = PerCardKey(uid);
    link.LoadCardKey(key, key); // a wrong key shows up as a failed sector

    QByteArray read;
    read.reserve(UsageRecords::kAreaBytes);
    for (int sector = UsageRecords::kFirstSector; sector <= UsageRecords::kLastSector; ++sector) {
        // For example, sector 3 reports 6 and the last sector reports its number plus 3.
        report(progress, sector + 3);
        // Lets queued events run between sector reads during the long loop.
        RunQueuedEvents();
        SectorData data {};
        if (!link.ReadSectorData(quint8(sector), data))
            return CardResult::SectorFailed;
        read.append(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    }
    report(progress, 100);
    // Reached only after every sector was read, so the done signal marks a complete read.
    link.SendDoneSignal();
    *area = read;
    return CardResult::Success;
}

QString recordCardUidText(const CardUid& uid)
{
    // Each UID byte becomes two upper-case hex digits; for example, bytes 0x1A 0x2B give "1A2B".
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(uid.data()), qsizetype(uid.size())).toHex().toUpper());
}
