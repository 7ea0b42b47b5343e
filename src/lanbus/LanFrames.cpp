/*
 * Builds the byte frames sent to controllers on the LAN bus and reads their replies. Each command
 * helper packs its own data and passes it to build, which adds the start byte, length, code,
 * community and controller, then the checksum and the end byte. frameLength gives the size each
 * helper's frame comes out at. Dates and clock values inside the data carry an extra check byte of
 * their own from checkByte.
 */
#include "lanbus/LanFrames.h"

#include "cards/CardCheck.h"

namespace LanFrame {

namespace {

    quint8 byteOf(int value)
    {
        // Keeps the low eight bits, so negative values wrap: -1 becomes 0xFF and -3 becomes 0xFD.
        return static_cast<quint8>(value & 0xFF);
    }

    // The setting-card check: (sum of the bytes + E) mod 256.
    quint8 checkByte(const QByteArray& bytes)
    {
        // Starts from CardCheck::E rather than zero, so this inner check differs from the frame
        // checksum that later covers it too.
        int sum = CardCheck::E;
        for (char b : bytes)
            sum += static_cast<quint8>(b);
        return byteOf(sum);
    }

    QByteArray bytes(std::initializer_list<int> values)
    {
        QByteArray out;
        for (int v : values)
            out.append(static_cast<char>(byteOf(v)));
        return out;
    }

} // namespace

quint8 checksum(const QByteArray& lengthToData)
{
    int sum = 0;
    for (char b : lengthToData)
        sum += static_cast<quint8>(b);
    // Negating makes the covered bytes plus the checksum add up to 0 mod 256: bytes summing to
    // 0x123 give 0xDD, and 0x23 + 0xDD = 0x100.
    return byteOf(-sum);
}

QByteArray build(quint8 code, quint16 community, quint8 controller, const QByteArray& data)
{
    // The length is 6 + data size, the five bytes from length to controller plus the checksum; one
    // data byte gives 7 and a 9-byte frame.
    QByteArray body = bytes({ 8 - 2 + int(data.size()), code, community & 0xFF, community >> 8, controller });
    body += data;
    QByteArray frame(1, static_cast<char>(Start));
    frame += body;
    frame.append(static_cast<char>(checksum(body)));
    frame.append(static_cast<char>(End));
    return frame;
}

QByteArray floorBitmap(const QList<int>& positions)
{
    QByteArray bitmap(8, '\0');
    for (int p : positions) {
        if (p < 1 || p > 64)
            continue;
        // Position 10 sets bit 1 of byte 1, that is 0x02.
        bitmap[(p - 1) / 8] = static_cast<char>(bitmap[(p - 1) / 8] | (1 << ((p - 1) % 8)));
    }
    return bitmap;
}

QByteArray invertedFloorBitmap(const QList<int>& positions)
{
    QByteArray bitmap = floorBitmap(positions);
    for (char& b : bitmap)
        b = static_cast<char>(~b);
    return bitmap;
}

QByteArray floorAction(quint16 community, quint8 controller, int floor)
{
    // byteOf wraps the floor, so -2 goes out as 0xFE (254).
    return build(FloorAction, community, controller, bytes({ floor }));
}

QByteArray floorOpen(quint16 community, quint8 controller, const QByteArray& bitmap)
{
    // The two bytes after the bitmap carry nothing.
    return build(FloorOpen, community, controller, bitmap.left(8).leftJustified(10, '\0'));
}

QByteArray controlState(quint16 community, quint8 controller, bool publicFloorOpen, const QByteArray& bitmap)
{
    // The byte after the bitmap carries nothing.
    const QByteArray data = bytes({ publicFloorOpen ? 0 : 1 }) + bitmap.left(8).leftJustified(9, '\0');
    return build(ControlState, community, controller, data);
}

QByteArray ownerUpdate(quint16 community, quint8 controller, quint16 cardNumber, quint8 sequence,
    const std::optional<QDate>& validUntil)
{
    // FB FB FB stands for "no date limit", as on the owner card.
    const QByteArray date = validUntil
        ? bytes({ validUntil->day(), validUntil->month(), validUntil->year() % 100 })
        : bytes({ 0xFB, 0xFB, 0xFB });
    // The card number goes high byte first, unlike the community in the frame header.
    QByteArray data = bytes({ cardNumber >> 8, cardNumber & 0xFF }) + date;
    data.append(static_cast<char>(checkByte(date)));
    data.append(static_cast<char>(sequence));
    return build(OwnerUpdate, community, controller, data);
}

QByteArray clearRecharge(quint16 community, quint8 controller)
{
    return build(ClearRecharge, community, controller, QByteArray());
}

QByteArray setTime(quint16 community, quint8 controller, const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    // Plain byte values; the weekday counts from Sunday = 0.
    QByteArray data
        = bytes({ t.second(), t.minute(), t.hour(), d.day(), d.month(), d.year() % 100, d.dayOfWeek() % 7 });
    // The check byte covers all seven clock bytes.
    data.append(static_cast<char>(checkByte(data)));
    return build(SetTime, community, controller, data);
}

// Each size is 8 plus the helper's data length: OwnerUpdate has 2 + 3 + 1 + 1 = 7 data bytes,
// giving 15.
int frameLength(quint8 code)
{
    switch (code) {
    case FloorAction:
        return 9;
    case FloorOpen:
    case ControlState:
        return 18;
    case OwnerUpdate:
        return 15;
    case ClearRecharge:
        return 8;
    case SetTime:
        return 16;
    default:
        return 0;
    }
}

Reply readReply(const QByteArray& bytes)
{
    Reply reply;
    if (bytes.size() < ReplyMinimum)
        return reply;
    // A nonzero status byte gives Refused without reading the controller, so acceptedBy stays
    // false.
    if (bytes.at(6) != 0) {
        reply.status = Reply::Refused;
        return reply;
    }
    reply.status = Reply::Accepted;
    reply.controller = static_cast<quint8>(bytes.at(5));
    return reply;
}

} // namespace LanFrame
