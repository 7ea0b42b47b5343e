#pragma once
// The road every card-making command follows: fresh settings, the card's image, the write
// transaction, and a step that runs only when the card was written (issue records, settings
// the card carried). The window adds the administrator check before and the message after.

#include "cards/Records.h"
#include "issuer/CardTransactions.h"

#include <QJsonObject>

#include <functional>

// Builds the card's image from freshly loaded settings; false with *error stops the command
// before anything is written. A builder that asks the card issuer itself (the owner card reads
// the UID) and fails there leaves that CardResult in image.result: the command then ends with
// the result's message, as a failed write would.
using CardImageBuilder = std::function<bool(const LocalSettings& settings, CardImage& image, QString* error)>;
// What a card is for and the bookkeeping that follows a good write (issue record, flags, the
// settings a setting card carries), kept as data: the card-write journal stores it with the
// card, so that bookkeeping that could not be saved can be done later from the journal.
struct CardBookkeeping {
    QString kind; // the card as the operator knows it: "用户卡", "黑名单卡", "时间卡", ...
    QString target; // for whom or what: the owner, the property card, the elevator
    std::optional<int> controller; // the elevator's number when the card is for one
    QString operatorName; // who makes the card
    QString step; // the bookkeeping (CardJournal names them); empty when the card needs none
    QJsonObject data; // what the step needs
    CardProgress progress; // followed while the step runs just after the write; not kept
};
using AfterCardWritten = CardBookkeeping;

// A card that needs no bookkeeping, as the journal lists it.
CardBookkeeping cardOfKind(
    const QString& kind, const QString& target = QString(), std::optional<int> controller = std::nullopt);

struct CardRoadOutcome {
    int result = -1; // the CardResult, -1 when the command stopped before writing
    QString caption; // "制卡提示" for a write's result, "提示" when it stopped before writing
    QString message;
    bool afterFailed = false; // the card was written but the step after it failed (in message)
    QString afterError; // what that step could not save, as it said it
    qint64 journalEntry = 0; // the card's entry in the card-write journal; 0 when none was made
    bool written() const { return result == CardResult::Success; }
};

// The outcome of a write transaction: its CardResult with the result's message, and on a second
// line the reason when the transaction gave one (why the port could not be opened, which setting
// is wrong).
CardRoadOutcome cardWriteOutcome(int result, const QString& error);

// Every card written is noted in the card-write journal: an entry before the card issuer is
// asked (a database that cannot take it refuses the card, with its cause), what goes on the
// card just before its sectors are written, and the bookkeeping saved in one transaction with
// the entry marked done; a failed write marks it so, and bookkeeping that fails leaves it open.
// changeKeys: the state of "自动修改IC卡密码". port, when not empty, names the card issuer's
// port instead of the configured one (the command-line tool's --port). progress follows the transaction (0 at
// the start, 100 after a successful write); the caller sets it back to 0 once the message was shown.
CardRoadOutcome makeCard(const CardImageBuilder& build, bool changeKeys, const CardProgress& progress = {},
    const AfterCardWritten& after = {}, const QString& port = QString());
