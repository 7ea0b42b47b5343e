#pragma once
// "批量制卡": owner cards written one after another, each to the next card laid on the reader,
// with no click per card. The queue polls the reader; a card not yet written in this run gets
// the next owner's card through the same road as "制卡" (storage addresses, the write, the
// issue record, the journal), then the queue waits for that card to be lifted. A card that
// carries another owner's card of this community is overwritten only after a yes. A failed card
// is tried once more when a card is laid again; the operator may skip an owner, pause and stop.
// The queue knows no window: it reports by signals and asks through the question callbacks.
//
//     CardQueue queue({ 12, 13 }, CardQueue::Options(operatorName, changeKeys));
//     queue.setOverwriteQuestion([](const Owner& owner, int onCard) { ... });
//     connect(&queue, &CardQueue::finished, ...);
//     queue.start();

#include "cards/Records.h"
#include "registers/CardRoad.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>

struct CardQueueItem {
    enum class Result { Left, Written, Failed };
    int number = 0; // the owner's number
    QString name; // known once the owner's turn came
    Result result = Result::Left;
    QString uid; // the card written, 8 hex digits
    QString cause; // why it failed; for a card written, what of its bookkeeping was not saved
    int attempts = 0; // failed writes so far
};

class CardQueue : public QObject {
    Q_OBJECT

public:
    // How long the queue waits between two looks at the reader.
    static constexpr int kPollIntervalMs = 200;
    // A card is tried this often for one owner before the owner counts as failed.
    static constexpr int kAttempts = 2;

    enum class State { NotStarted, WaitingForCard, WaitingForLift, Paused, Finished };

    struct Options {
        explicit Options(QString operatorName = QString(), bool changeKeys = false, QString port = QString())
            : operatorName(std::move(operatorName))
            , changeKeys(changeKeys)
            , port(std::move(port))
        {
        }
        QString operatorName;
        bool changeKeys; // "自动修改IC卡密码"
        QString port; // the card issuer's port; empty: the configured one
    };
    // Asked before a card carrying another owner's card of this community is overwritten:
    // the owner about to be written and the owner number on the card. true overwrites.
    using OverwriteQuestion = std::function<bool(const Owner& owner, int numberOnCard)>;
    // Asked for a cancelled owner (注销) before the card is written, as "制卡" asks; true goes on.
    using CancelledQuestion = std::function<bool(const Owner& owner)>;

    CardQueue(const QVector<int>& ownerNumbers, const Options& options, QObject* parent = nullptr);

    // Without a question set the answer is no.
    void setOverwriteQuestion(OverwriteQuestion question) { m_overwrite = std::move(question); }
    void setCancelledQuestion(CancelledQuestion question) { m_cancelled = std::move(question); }

    // Starts looking at the reader; an empty queue finishes at once.
    void start();
    // Stops looking at the reader until resume; a card being written is finished first.
    void pause();
    void resume();
    // Gives the current owner up (failed, "已跳过"); the next owner waits for the next card.
    void skip();
    // Ends the queue: the owners not written stay left.
    void stop();

    State state() const;
    // "用户 N name" of an item, as the queue's messages name it.
    QString ownerText(int index) const;
    // What the operator does now, in the operator's words.
    QString instruction() const { return m_instruction; }
    // The owner whose card is next (an index into items()); -1 once every owner is done.
    int current() const { return m_current < m_items.size() ? m_current : -1; }
    const QVector<CardQueueItem>& items() const { return m_items; }
    int writtenCount() const { return count(CardQueueItem::Result::Written); }
    int failedCount() const { return count(CardQueueItem::Result::Failed); }
    int leftCount() const { return count(CardQueueItem::Result::Left); }
    // Whether a card was written whose bookkeeping could not be saved (its journal entry open).
    bool bookkeepingFailed() const { return m_bookkeepingFailed; }

    // The summary: one row per owner in queue order (序号, 编号, 姓名, 结果, 卡ID, 原因).
    static QStringList summaryHeads();
    QVector<QStringList> summaryRows() const;
    static QString resultText(CardQueueItem::Result result); // "已写卡", "失败", "未写"
    // Writes the summary next to the database as a workbook, or as tab-separated text when tsv
    // is set, to path when it is not empty. *message receives "批量制卡结果保存成功!" and the
    // file's path on a second line; false with *error.
    bool exportSummary(bool tsv, const QString& path, QString* message, QString* error = nullptr) const;

signals:
    // The state, the instruction or the current owner changed.
    void statusChanged();
    // An owner's item changed (its name learned, a failed attempt, its result).
    void itemChanged(int index);
    // An owner is done: its card written, or failed (after its last attempt, skipped, or not to
    // be written at all).
    void ownerDone(int index);
    // A card failed and the owner waits for a card laid again (cause as the write said it).
    void attemptFailed(int index, const QString& cause);
    // The position (0-100) of the card being written.
    void cardProgress(int position);
    // Every owner is done, or the queue was stopped; emitted once.
    void finished();

private:
    // One look at the reader, as the phase asks for.
    void poll();
    // Asks the reader for its card. lying: the card waited for to be lifted, only asked for its
    // UID; any other card is a new card, its first area read to learn what it carries.
    void look(const std::optional<CardUid>& lying);
    // Writes the owners' cards to the new card on the reader, passing over owners that cannot get
    // one (gone, declined) until one card is written or has failed.
    void writeTo(const CardUid& uid, const QString& block0);
    // The result of writing the current owner's card; false when the next owner may have the
    // same card at once (nothing was written to it).
    bool writeCurrent(const CardUid& uid, const QString& block0);
    // What the write's outcome means for the current owner and the card (same result as above).
    bool takeOutcome(const CardUid& uid, const CardRoadOutcome& out, bool declined);
    // Gives the current owner its result and moves on to the next owner.
    void finishCurrent(CardQueueItem::Result result, const QString& cause);
    // The owner's name for the instructions, once the owner is next.
    void learnName(int index);
    void waitForLift(const CardUid& uid, const QString& instruction);
    void waitForCard();
    void pauseFor(const QString& reason);
    // What to do in the phase the queue is in; shown unless paused or finished.
    void setPhaseText(const QString& text);
    void setInstruction(const QString& text);
    bool loadSettings();
    void schedule(int ms = kPollIntervalMs);
    void finish();
    bool running() const { return !m_paused && !m_finished && m_started; }
    int count(CardQueueItem::Result result) const;

    Options m_options;
    LocalSettings m_settings;
    QVector<CardQueueItem> m_items;
    int m_current = 0;
    bool m_started = false;
    bool m_paused = false;
    bool m_finished = false;
    bool m_polling = false; // a look at the reader runs: no second one may start inside it
    bool m_bookkeepingFailed = false;
    bool m_waitingForLift = false;
    CardUid m_onReader {}; // the card waited for to be lifted
    QSet<QString> m_writtenUids; // the cards written in this run
    QString m_instruction;
    QString m_phaseText;
    OverwriteQuestion m_overwrite;
    CancelledQuestion m_cancelled;
    QTimer m_timer;
};
