#pragma once
// The blacklist of an elevator: the owners of the elevator whose 注销 is "0". Controllers
// learn it from the blacklist card, which carries the elevator's whole blacklist; the flags in
// the database follow only once that card was written.

#include "registers/CardRoad.h"

#include <QStringList>
#include <QVector>

namespace Blacklist {

// The capacity of the blacklist card.
inline constexpr int kCapacity = 88;

struct Entry {
    int number = 0; // the owner's number (卡号)
    QString name; // 姓名
};

struct Lists {
    QVector<Entry> active; // 注销 "1"
    QVector<Entry> blacklisted; // 注销 "0"
};

// The owners of the elevator named elevatorName in table order: an owner belongs to it when
// one of kzqname1..8 names it, and is listed once however many slots name it. Owners whose 注销
// is neither "1" nor "0" are in neither list. false with *error on a database error or an owner
// number that cannot be read.
bool ownersOf(const QString& elevatorName, Lists& lists, QString* error = nullptr);

// The search fields of the dialog's drop-down, in its order.
QStringList searchFields(); // "卡号", "姓名", "住址"
// The active owners of the elevator whose field (index into searchFields) equals text exactly.
bool searchActive(const QString& elevatorName, int field, const QString& text, QVector<Entry>& found,
    QString* error = nullptr);

// True when ticked more entries would not fit on the card beside those already blacklisted.
bool exceedsCapacity(int ticked, int alreadyBlacklisted);

// The blacklist after adding the ticked owners (given in list order): the current entries,
// then the ticked ones from the last row up, as the card carries them.
QVector<Entry> withAdded(const QVector<Entry>& blacklisted, const QVector<Entry>& ticked);

// A blacklist card to write through the card road, with the step that follows a written card.
struct CardJob {
    CardImageBuilder build;
    AfterCardWritten after;
};

// The card of the elevator (its number, the owner numbers of blacklist in list order). Once it
// was written, in one transaction: every owner of the elevator whose 注销 was "0" becomes "1",
// then every owner of blacklist "0".
CardJob addJob(const Elevator& elevator, const QVector<Entry>& blacklist);

// The card of the remaining blacklist. Once it was written, in one transaction: every owner of
// released becomes "1".
CardJob removeJob(const Elevator& elevator, const QVector<Entry>& blacklist, const QVector<Entry>& released);

// Sets the flags that a blacklist card's bookkeeping carries, in one transaction as the jobs
// above do; false with *error.
bool saveFlags(const QJsonObject& data, QString* error = nullptr);

} // namespace Blacklist
