#pragma once
// The card-write journal: a card write and its bookkeeping are two acts on two media, the card
// and the database. Every card the program writes gets an entry before the write; the entry is
// done ("已记录") in the same transaction as the card's bookkeeping, so that an entry left open
// ("准备", "已写卡") is exactly a card whose bookkeeping may be missing. Open entries are listed
// and completed here, by the window's "未完成的制卡" and liftcard-cli's journal commands alike.

#include "registers/CardRoad.h"

#include <QJsonArray>
#include <QStringList>
#include <QVector>

#include <array>

namespace CardJournal {

// The states of an entry.
inline const QString kPrepared = QStringLiteral("准备"); // noted before the write
inline const QString kWritten = QStringLiteral("已写卡"); // written; its bookkeeping not saved
inline const QString kRecorded = QStringLiteral("已记录"); // written and its bookkeeping saved
inline const QString kWriteFailed = QStringLiteral("写卡失败");
inline const QString kDropped = QStringLiteral("已作废"); // abandoned by an administrator, kept

// The bookkeeping steps a card can carry (CardBookkeeping::step).
inline const QString kIssueRecordStep = QStringLiteral("issue-record");
inline const QString kSettingsStep = QStringLiteral("settings");
inline const QString kOwnerFlagsStep = QStringLiteral("owner-flags");
inline const QString kPropertyFlagsStep = QStringLiteral("property-flags");
// Added to a step's data when it is done from the journal: the entry's time, when the card was
// written ("yyyy-MM-dd HH:mm:ss").
inline const QString kWrittenAtKey = QStringLiteral("writtenAt");

// A list of owner or card numbers as a step's data keeps it: their decimal texts, as entries
// written before the numbers were typed hold them.
QJsonArray numberList(const QVector<int>& numbers);

struct Entry {
    qint64 id = 0;
    QString time; // "yyyy-MM-dd HH:mm:ss"
    QString uid; // 8 hex digits once the card was about to be written
    QString state;
    QString detail; // why the write or the bookkeeping failed, as it was said
    std::array<QString, 15> image; // as a read of the written card gives it; empty before the write
    CardBookkeeping card;
    bool isOpen() const { return state == kPrepared || state == kWritten; }
};

// Notes a card about to be written (state 准备). false with *error when the database cannot
// take it ("数据库无法写入，未写卡：" and the cause): the card must not be written then.
bool begin(const CardBookkeeping& card, qint64& id, QString* error = nullptr);
// Notes what goes on the card, just before its sectors are written; false with *error as begin.
bool noteImage(
    qint64 id, const CardUid& uid, const std::array<QString, 15>& blocks, QString* error = nullptr);
// The write failed (写卡失败); why is kept with the entry. A database error leaves it open.
void markFailed(qint64 id, const QString& why);
// Saves the card's bookkeeping and marks the entry 已记录, in one transaction. false with *error
// (what the step could not save), the entry then marked 已写卡 with that error.
bool settle(qint64 id, const CardBookkeeping& card, QString* error = nullptr);

// The entries, newest last: the open ones, or every one with all.
bool list(bool all, QVector<Entry>& entries, QString* error = nullptr);
// The list's column heads and one entry's cells, in the same order (window and CLI).
QStringList listHeads(); // 编号, 时间, 卡类, 对象, 状态
QStringList cells(const Entry& entry);

// "补记": the bookkeeping of an open entry without reading the card, exactly once (an entry
// completed meanwhile is refused). false with *error.
bool complete(qint64 id, QString* error = nullptr);
// "读卡核对": reads the card on the reader and completes the entry when its blocks are the
// entry's image. false with *error: the card could not be read, it differs (the blocks that
// differ named), or the entry cannot be completed.
bool verifyAndComplete(qint64 id, const QString& port = QString(), QString* error = nullptr);
// "作废": marks an open entry abandoned, keeping it. false with *error.
bool drop(qint64 id, QString* error = nullptr);

// The entry's number from an operator's text; false with *error when it is none.
bool parseId(const QString& text, qint64& id, QString* error = nullptr);

} // namespace CardJournal
