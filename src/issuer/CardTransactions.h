#pragma once
// The card write and read transactions. Each opens the configured port, asks for the card,
// loads its sector key, moves the five sectors and closes the port on every way out. Only one
// transaction runs at a time (CardLinkBusy).

#include "cards/Records.h"
#include "cards/WritePreparation.h"

#include <QString>
#include <QStringList>

#include <functional>

class CardIssuerLink;

// The CardResult of a transaction.
namespace CardResult {
constexpr int Success = 0;
constexpr int PortNotOpened = 1;
constexpr int NoCard = 2;
constexpr int KeyChangeFailed = 3;
constexpr int SectorFailed = 4;
constexpr int SettingsInvalid = 5; // a sector number or encryption word is not a number
constexpr int Busy = 6; // another card command is running; the port was not touched
constexpr int CardChanged = 7; // the card on the reader is not the one the image was made for
constexpr int NotNoted = 8; // what was to go on the card could not be noted first: nothing written
} // namespace CardResult

// Receives the progress bar position (0-100) as the transaction moves on.
using CardProgress = std::function<void(int)>;

// Told what goes on the card once it is prepared, before its first sector is written: the card's
// UID and the blocks as a read of the written card gives them back. false with *error stops the
// write with NotNoted.
using CardAboutToBeWritten
    = std::function<bool(const CardUid& uid, const std::array<QString, 15>& blocks, QString* error)>;

// Writes the image to the card on the reader. changeKeys is the state of the check box
// "自动修改IC卡密码": the sector keys are set to the selected key first. An image made for one
// card (image.builtFor) is written to no other: a different UID gives CardChanged before
// anything on the card is touched. Returns the CardResult;
// *error receives a Chinese explanation for results 1 (why the port failed: missing, in use,
// not a serial port, no card issuer answering), 5 and 6.
int WriteCard(const LocalSettings& settings, CardImage image, bool changeKeys,
    const CardProgress& progress = {}, QString* error = nullptr,
    const CardAboutToBeWritten& aboutToWrite = {});

// Reads the card on the reader into image.blocks and sets image.result to the CardResult (never
// 3). The blocks change only when every sector was read; after a failure they keep what the
// caller put there. The line
// "串口<port>:打开成功" or "串口<port>:打开失败" is appended to *lines; *error as for WriteCard.
void ReadCard(const LocalSettings& settings, CardImage& image, const CardProgress& progress = {},
    QStringList* lines = nullptr, QString* error = nullptr);

// Asks the card on the reader for its UID, on a port opening of its own: the owner card learns
// its storage addresses from the UID before it is written. Returns the CardResult: 0 with uid
// set; 1 when the port cannot be opened; 2 when no card answered the request and its retry; 6
// (with *error) when another card command is running.
int ReadCardUid(const LocalSettings& settings, CardUid& uid, QString* error = nullptr);

// Asks the card on the reader for its UID and reads its first data area with the card's sector
// key, on a port opening of its own, to learn what the card carries before it is overwritten.
// Returns the CardResult: 0 with uid and block0 (block 0 as a read gives it, 32 hex digits) set;
// 4 with uid set when the area could not be read (a blank card, a card of another key); 1, 2,
// 5 and 6 as ReadCardUid and ReadCard give them (*error likewise). When the card on the reader
// is known (the card already looked at), only its UID is asked for: 0 with block0 empty. No done
// signal is sent: this is a glance, not a read of the card.
int ReadFirstBlock(const LocalSettings& settings, CardUid& uid, QString& block0, QString* error = nullptr,
    const std::optional<CardUid>& known = std::nullopt);

// The message of a write: "制作成功！" for 0 ... "信息写入失败！" for 4; empty for unknown codes.
QString CardResultText(int code);
// The result line of a read, as the read-card tab shows it.
QString ReadResultText(int code);

// The request-card command with its single retry: after a failure it waits 10 ms, lets the
// queued window messages run once and asks again. *answered tells whether any reply byte came
// back to either request.
bool RequestCardWithRetry(CardIssuerLink& link, CardUid& uid, quint8& kind, bool* answered = nullptr);
