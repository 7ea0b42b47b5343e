#pragma once
// The read-card decoders: a card image read back -> the lines the read-card tab appends to its
// text box, the fields of the current owner or property card record they set, the message
// boxes the tab shows and the edit dialog it opens afterwards. Pure: the rows they need come
// through ReadLookups.
//
// Blocks are read as the card holds them: byte n of a block is hex digits 2n+1 and 2n+2; a
// byte past the end of a short block reads 00 (what the write transaction stores there) and a
// character that is not a hex digit counts 0. No input makes a decoder fail.

#include "cards/Records.h"
#include "reading/ReadLookups.h"

#include <QStringList>
#include <QVector>

// The warnings a reading shows in message boxes.
enum class ReadWarning {
    OwnerCancelled, // the owner row is cancelled: "此信息已注销", caption "提示"
    CardCopied, // a controller marked the owner card as a copy: "此用户卡可能已被复制！！！",
                // a plain box (caption: the program's title)
};

// A message box of a reading, shown once the first afterLine lines of the reading are in the
// text box (boxes with equal afterLine in list order). The texts are the same in the window
// and the command-line tool.
struct ReadMessage {
    ReadWarning warning = ReadWarning::OwnerCancelled;
    int afterLine = 0;
    QString caption;
    QString text;
};
ReadMessage readMessage(ReadWarning warning, int afterLine);

enum class ReadDialog {
    None,
    Owner, // the owner edit dialog in edit mode, then the owner list is refreshed
    Property, // the property card dialog in edit mode, then the property list is refreshed
};

struct CardReading {
    QString typeCode; // hex digits 9-10 of block 0, as read
    QStringList lines;
    QVector<ReadMessage> messages;
    ReadDialog dialog = ReadDialog::None;

    bool ownerCancelled() const { return has(ReadWarning::OwnerCancelled); }
    bool copyWarning() const { return has(ReadWarning::CardCopied); }
    bool has(ReadWarning warning) const;
};

// The line the read-card tab appends for a CardResult (0 to 4); empty for any other value.
QString readResultLine(int cardResult);

// The type code of an image: hex digits 9-10 of block 0 in upper case (shorter when block 0
// is).
QString cardTypeCode(const CardImage& card);

// The owner number an owner card of the community carries, from block 0 as read: type 02 and
// bytes 0-1, low byte first, the community number. None for any other card, a blank card or
// another community's.
std::optional<int> ownerNumberOnCard(const QString& block0, const std::optional<int>& community);

// The fixed line shown for the type codes 09 to 16 (0E excepted); empty for every other code.
QString fixedTypeLine(const QString& typeCode);

// The dispatch of the read-card tab: runs the decoder of the card's type code (01 to 08),
// adds the fixed line of codes 09 to 16, nothing for any other code. Writes the fields the
// owner and property card decoders set into owner and property, and leave all others as they were.
CardReading decodeCard(
    const CardImage& card, const ReadLookups& lookups, Owner& owner, PropertyCard& property);

// The decoders, each appending to reading (decodeCard calls them). showOwnerCard sets in owner:
// number; name, phone, address, createdDate, createdTime when the owner row is found;
// limits.useCount (empty without a count limit); limits.validUntil when the card has a date;
// limits.weekdays; limits.timeWindow.start and end when the card has a time window; for every
// slot with an elevator its number and floors, and name, basements, topFloor, floorOrder when
// the elevator row is found. showPropertyCard sets property.number, and property.validUntil when the card has
// a date.
void showElevatorNumberCard(const CardImage& card, CardReading& reading); // 01
void showOwnerCard(
    const CardImage& card, const ReadLookups& lookups, Owner& owner, CardReading& reading); // 02
void showPropertyCard(const CardImage& card, PropertyCard& property, CardReading& reading); // 03
void showImmediateControlCard(const CardImage& card, CardReading& reading); // 04
void showTimedControlCard(const CardImage& card, CardReading& reading); // 05
void showBlacklistCard(const CardImage& card, CardReading& reading); // 06, 07
void showClearCard(const CardImage& card, CardReading& reading); // 08
