/*
 * Packs ride records, and lays a record area over a blank kind-1 card under the key PerCardKey
 * derives from the UID.
 */
#include "SimRecordCard.h"

#include "cards/WritePreparation.h"

namespace {

constexpr int kFirstSector = 3;
constexpr int kLastSector = 96;
constexpr int kSectorBytes = 48;

} // namespace

QByteArray simRideRecord(int year, int month, int day, int hour, int minute, int cardNumber)
{
    // For example, card 300 on 2 March 2017 at 10:05 gives monthIndex 3 and m = 1440 + 600 + 5 =
    // 2045 = 0x07FD, so the record is 03 FD 07 01 2C.
    const int monthIndex = (year - 2017) * 12 + month;
    const int m = (day - 1) * 1440 + hour * 60 + minute;
    QByteArray record;
    record.append(char(monthIndex));
    record.append(char(m & 0xFF));
    record.append(char((m >> 8) & 0xFF));
    record.append(char((cardNumber >> 8) & 0xFF));
    record.append(char(cardNumber & 0xFF));
    return record;
}

SimCard simRecordCard(const std::array<quint8, 4>& uid, const QByteArray& area)
{
    SimCard card = SimCard::blank(uid, 1);
    const CardKey key = PerCardKey(uid);
    // 94 sectors of 48 bytes make 4512 bytes: a longer area is cut, a shorter one padded with
    // zeros.
    QByteArray data = area.left((kLastSector - kFirstSector + 1) * kSectorBytes);
    data.append(QByteArray((kLastSector - kFirstSector + 1) * kSectorBytes - data.size(), '\0'));
    for (int sector = kFirstSector; sector <= kLastSector; ++sector) {
        SimSector& s = card.sectors[sector];
        // Only the first 6 bytes of the derived key are copied, since a sector key holds 6.
        std::copy(key.begin(), key.begin() + 6, s.key.begin());
        const char* from = data.constData() + (sector - kFirstSector) * kSectorBytes;
        std::copy(from, from + kSectorBytes, s.data.begin());
    }
    return card;
}
