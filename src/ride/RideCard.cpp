/*
 * Turns the fifteen block texts of a card image into a RideCard. It converts each block to bytes
 * and reads fixed offsets: block 0 holds the community, number, type code, slot controllers and
 * count check byte; block 1 holds the rides-left count; block 3 holds the date, weekday mask,
 * window and date check bytes; blocks 4 to 11 hold each slot's floor mask. withRidesLeft rewrites
 * the count with the same countCheckByte that checksHold verifies, so a card written back still
 * reads as intact.
 */
#include "ride/RideCard.h"

#include "cards/CardCheck.h"
#include "cards/WritePreparation.h"

namespace {

// FB in a count or date byte stands for no limit.
constexpr quint8 kNoLimit = 0xFB;

// 0xFF marks an empty slot; any other byte is the controller number itself.
std::optional<int> controllerOf(quint8 byte)
{
    if (byte == 0xFF)
        return std::nullopt;
    return byte;
}

// Low byte first: byte i fills bits 8i to 8i+7, so block[1] = 0x01 sets bit 8, floor position 9.
quint64 floorBits(const CardBlock& block)
{
    quint64 bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= quint64(block[i]) << (8 * i);
    return bits;
}

// Only the high nibbles of the two count bytes enter, so counts that differ in their low nibbles
// share a check byte.
quint8 countCheckByte(quint8 high, quint8 low)
{
    using namespace CardCheck;
    return static_cast<quint8>(((high >> 4) + (low >> 4) + H1) * H2);
}

bool checksHold(const CardBlocks& b)
{
    const auto dateChecks = CardCheck::DateHeaderCheckBytes(b[3][0], b[3][1], b[3][2]);
    return b[0][15] == countCheckByte(b[1][0], b[1][1]) && b[3][14] == dateChecks[0]
        && b[3][15] == dateChecks[1];
}

// FB in day, month or year leaves validUntil empty and dateReadable true. Otherwise the bytes are
// day, month and year after 2000: 31, 12, 25 gives 2025-12-31, while 31, 2, 25 is no day and
// clears dateReadable.
void readValidUntil(const CardBlock& b3, RideCard& card)
{
    if (b3[0] == kNoLimit || b3[1] == kNoLimit || b3[2] == kNoLimit)
        return;
    const QDate date(2000 + b3[2], b3[1], b3[0]);
    card.dateReadable = date.isValid();
    if (date.isValid())
        card.validUntil = date;
}

// The card writes no window as four 00 bytes, so a window from 00:00 to 00:00 cannot be told
// from none and counts as none.
void readWindow(const CardBlock& b3, RideCard& card)
{
    if (b3[4] == 0 && b3[5] == 0 && b3[6] == 0 && b3[7] == 0)
        return;
    // Bytes 4 and 5 are the start's minute and hour, and bytes 6 and 7 are the end's, so 30, 8, 0,
    // 18 gives 08:30 to 18:00.
    const QTime start(b3[5], b3[4]);
    const QTime end(b3[7], b3[6]);
    if (!start.isValid() || !end.isValid()) {
        card.checksHold = false; // no hour and minute: the card is damaged
        return;
    }
    card.window = RideWindow { start, end };
}

} // namespace

RideCard readRideCard(const CardImage& image)
{
    CardBlocks b {};
    for (int k = 0; k < 15; ++k)
        b[k] = BlockTextToBytes(image.blocks[k]);
    RideCard card;
    card.typeCode = b[0][4];
    card.kind = card.typeCode == 0x02 ? RideCardKind::Owner
        : card.typeCode == 0x03       ? RideCardKind::Property
                                      : RideCardKind::Other;
    if (card.kind == RideCardKind::Other)
        return card;
    // The community is low byte first and the number high byte first.
    card.community = b[0][1] * 256 + b[0][0];
    card.number = b[0][2] * 256 + b[0][3];
    card.checksHold = checksHold(b);
    readValidUntil(b[3], card);
    // Property cards keep the defaults for slots, count, weekdays and window.
    if (card.kind == RideCardKind::Property)
        return card;
    for (int s = 0; s < RideCard::kSlots; ++s) {
        card.controllers[s] = controllerOf(b[0][5 + s]);
        card.floors[s] = floorBits(b[4 + s]);
    }
    // Both bytes must be FB for no limit; 00 05 gives 5 rides.
    if (!(b[1][0] == kNoLimit && b[1][1] == kNoLimit))
        card.ridesLeft = b[1][0] * 256 + b[1][1];
    // Bit 7 is dropped, so only the seven weekday bits count.
    card.weekdays = b[3][3] & 0x7F;
    readWindow(b[3], card);
    return card;
}

CountBlocks withRidesLeft(const CardImage& image, int ridesLeft)
{
    CardBlock b0 = BlockTextToBytes(image.blocks[0]);
    CardBlock b1 = BlockTextToBytes(image.blocks[1]);
    // Only the low 16 bits are written: 300 becomes 01 2C.
    b1[0] = static_cast<quint8>(ridesLeft >> 8);
    b1[1] = static_cast<quint8>(ridesLeft);
    b0[15] = countCheckByte(b1[0], b1[1]);
    return { BlockBytesToText(b0.data()), BlockBytesToText(b1.data()) };
}
