#pragma once
// The request frames of the LAN bus and the reply they wait for.
//
// A request is AA, length, code, community number (low byte first), controller number, the
// command's data, a checksum and CC. The length byte counts from itself up to and including
// the checksum; the checksum makes those bytes add up to 0 modulo 256.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>

#include <optional>

namespace LanFrame {

enum Code : quint8 {
    FloorAction = 0x54, // "T"
    FloorOpen = 0x53, // "S"
    ControlState = 0x55, // "U"
    OwnerUpdate = 0x58, // "X"
    ClearRecharge = 0x57, // "W"
    SetTime = 0x59, // "Y"
};

constexpr quint8 Start = 0xAA;
constexpr quint8 End = 0xCC;

// The checksum of the bytes from the length byte up to the last data byte.
quint8 checksum(const QByteArray& lengthToData);
// A whole frame around the command's data.
QByteArray build(quint8 code, quint16 community, quint8 controller, const QByteArray& data);

// Eight bytes: bit i of byte k stands for floor position 8k + i + 1 (1 to 64) and is set for
// every position in the list; positions outside 1-64 are ignored.
QByteArray floorBitmap(const QList<int>& positions);
// The same with every bit inverted: set for every position not in the list.
QByteArray invertedFloorBitmap(const QList<int>& positions);

// Sends the car to a floor: -128 to 255, a basement "-n" going out as 256 - n.
QByteArray floorAction(quint16 community, quint8 controller, int floor);
// Opens the floors whose bits are set in the 8-byte bitmap.
QByteArray floorOpen(quint16 community, quint8 controller, const QByteArray& bitmap);
// Puts the floors whose bits are set in the 8-byte bitmap under card control; the public floor
// stays open when publicFloorOpen.
QByteArray controlState(quint16 community, quint8 controller, bool publicFloorOpen, const QByteArray& bitmap);
// Pushes an owner's new validity: card number, update sequence number and valid-until date
// (none: no date limit).
QByteArray ownerUpdate(quint16 community, quint8 controller, quint16 cardNumber, quint8 sequence,
    const std::optional<QDate>& validUntil);
// Clears the owner updates pushed to the controller.
QByteArray clearRecharge(quint16 community, quint8 controller);
// Sets the controller's clock to the given moment.
QByteArray setTime(quint16 community, quint8 controller, const QDateTime& now);

// The length a well-formed request of this code has, or 0 for an unknown code.
int frameLength(quint8 code);

// What a reply says. A reply is complete once its status byte (byte 6) has arrived.
struct Reply {
    enum Status { NoReply, Refused, Accepted };
    Status status = NoReply;
    int controller = -1; // byte 5 of an accepted reply

    // Whether the controller that was sent the command accepted it.
    bool acceptedBy(int sentTo) const { return status == Accepted && controller == sentTo; }
};
constexpr int ReplyMinimum = 7;
Reply readReply(const QByteArray& bytes);

} // namespace LanFrame
