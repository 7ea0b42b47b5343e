/*
 * Drives batch owner-card writing from a single-shot timer: each poll makes one look at the
 * reader, which keeps waiting, pauses on a reader or settings problem, or hands a new card to
 * writeTo. writeTo walks the owners in order through writeCurrent and takeOutcome, and
 * finishCurrent advances m_current, so the index only moves forward. m_started, m_paused and
 * m_finished together decide running(), which gates polling and instruction updates;
 * m_waitingForLift with m_onReader keeps a written or refused card from being taken again while it
 * still lies there. start must come first; pause, resume, skip and stop act on the state it sets.
 */
#include "registers/CardQueue.h"

#include "db/Settings.h"
#include "issuer/CardTransactions.h"
#include "reading/CardDecoders.h"
#include "registers/ListExport.h"
#include "registers/OwnerCardIssue.h"
#include "registers/OwnerRegister.h"
#include "registers/StorageAddresses.h"

namespace {

// A cause kept in the summary stays one line.
QString oneLine(QString text)
{
    // Each line break becomes a full-width comma, so a multi-line database or write message fits
    // one summary cell and one pause instruction.
    return text.replace(QLatin1Char('\n'), QStringLiteral("，"));
}

// Whether the number an owner card carries is another owner's than the one to be written.
bool anotherOwner(const std::optional<int>& numberOnCard, const Owner& owner)
{
    // False when no number was read from the card, so such a card is written without asking; true
    // only for a number different from the owner's.
    return numberOnCard && *numberOnCard != owner.number;
}

} // namespace

CardQueue::CardQueue(const QVector<int>& ownerNumbers, const Options& options, QObject* parent)
    : QObject(parent)
    , m_options(options)
{
    // Duplicates are dropped, keeping the first position: owners 12, 13, 12 become a queue of 12
    // and 13.
    QSet<int> seen; // an owner gets one card per run
    for (const int number : ownerNumbers) {
        if (seen.contains(number))
            continue;
        seen.insert(number);
        CardQueueItem item;
        item.number = number;
        m_items.append(item);
    }
    // Single shot and restarted only after a poll ends, so the interval counts from the end of one
    // look to the start of the next.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer); // the poll interval is part of every card's time
    connect(&m_timer, &QTimer::timeout, this, &CardQueue::poll);
}

void CardQueue::start()
{
    if (m_started)
        return;
    m_started = true;
    // An empty queue goes straight to Finished without loading settings, so finished is emitted
    // from inside start.
    if (m_items.isEmpty()) {
        finish();
        return;
    }
    // On failure loadSettings has already paused with the reason; resume retries the load.
    if (!loadSettings())
        return;
    // The first owner's name is looked up before the first instruction so that the instruction can
    // show it.
    learnName(m_current);
    waitForCard();
    // The first look runs at the next event-loop turn instead of after a full interval.
    schedule(0);
}

void CardQueue::pause()
{
    if (!running())
        return;
    m_paused = true;
    m_timer.stop();
    setInstruction(QStringLiteral("已暂停"));
}

void CardQueue::resume()
{
    if (!m_paused || m_finished)
        return;
    m_paused = false;
    // Settings are loaded afresh, so changes made while paused take effect; a failed load pauses
    // again with its reason.
    if (!loadSettings())
        return;
    // Shows again the phase text that setPhaseText kept while the pause message was on screen.
    setInstruction(m_phaseText);
    schedule(0);
}

void CardQueue::skip()
{
    // Also works while paused; the skipped owner counts as failed.
    if (m_finished || current() < 0)
        return;
    finishCurrent(CardQueueItem::Result::Failed, QStringLiteral("已跳过"));
    if (m_finished)
        return;
    // A card still on the reader stays the one waited for, so the next owner does not get it until
    // it is lifted and another is laid.
    if (m_waitingForLift)
        setPhaseText(QStringLiteral("请取下卡片；下一张：") + ownerText(m_current));
    else
        waitForCard();
}

void CardQueue::stop()
{
    finish();
}

CardQueue::State CardQueue::state() const
{
    // Finished is checked before Paused, so a queue stopped while paused reports Finished.
    if (!m_started)
        return State::NotStarted;
    if (m_finished)
        return State::Finished;
    if (m_paused)
        return State::Paused;
    return m_waitingForLift ? State::WaitingForLift : State::WaitingForCard;
}

QStringList CardQueue::summaryHeads()
{
    return { QStringLiteral("序号"), QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("结果"),
        QStringLiteral("卡ID"), QStringLiteral("原因") };
}

QString CardQueue::resultText(CardQueueItem::Result result)
{
    switch (result) {
    case CardQueueItem::Result::Written:
        return QStringLiteral("已写卡");
    case CardQueueItem::Result::Failed:
        return QStringLiteral("失败");
    // Left falls through to the closing return.
    case CardQueueItem::Result::Left:
        break;
    }
    return QStringLiteral("未写");
}

QVector<QStringList> CardQueue::summaryRows() const
{
    QVector<QStringList> rows;
    rows.reserve(m_items.size());
    for (int i = 0; i < m_items.size(); ++i) {
        const CardQueueItem& item = m_items.at(i);
        // The first column is the 1-based queue position, not the owner number.
        rows.append({ QString::number(i + 1), QString::number(item.number), item.name,
            resultText(item.result), item.uid, item.cause });
    }
    return rows;
}

bool CardQueue::exportSummary(bool tsv, const QString& path, QString* message, QString* error) const
{
    const QString extension = tsv ? QStringLiteral("tsv") : QStringLiteral("xlsx");
    const QString file
        = path.isEmpty() ? ListExport::pathNextToDatabase(QStringLiteral("批量制卡"), extension) : path;
    const bool written = tsv ? ListExport::writeTsv(file, summaryHeads(), summaryRows(), error)
                             : ListExport::writeXlsx(file, summaryHeads(), summaryRows(), error);
    if (written && message)
        *message = QStringLiteral("批量制卡结果保存成功!\n") + file;
    return written;
}

void CardQueue::poll()
{
    if (!running() || m_polling)
        return;
    // If a question callback or a slot runs a nested event loop, another timeout could arrive; the
    // flag turns that poll away instead of looking twice at once.
    m_polling = true;
    // While waiting for a lift the look passes the lying card's UID; otherwise nullopt, so any
    // card found is new.
    look(m_waitingForLift ? std::optional(m_onReader) : std::nullopt);
    m_polling = false;
    // Reschedules only when still running and nothing inside the look restarted the timer; a pause
    // or finish during the look leaves it stopped.
    if (running() && !m_timer.isActive())
        schedule();
}

void CardQueue::look(const std::optional<CardUid>& lying)
{
    CardUid uid {};
    QString block0;
    QString error;
    const int result = ReadFirstBlock(m_settings, uid, block0, &error, lying);
    // No card on the reader: a card waited for was lifted, so the queue waits for the next one.
    if (result == CardResult::NoCard) {
        waitForCard();
        return;
    }
    // Busy is retried at the next poll; Success with the lying UID means the same card is still
    // there, so nothing changes.
    if (result == CardResult::Busy || (result == CardResult::Success && uid == lying))
        return;
    // A first area that cannot be read with our key holds no owner card of ours.
    if (result != CardResult::Success && result != CardResult::SectorFailed) {
        pauseFor(cardWriteOutcome(result, error).message);
        return;
    }
    waitForCard(); // a card in the place of the one lying there: it was lifted between two looks
    if (m_writtenUids.contains(StorageAddresses::uidText(uid))) {
        waitForLift(uid, QStringLiteral("此卡本次已写过，请换一张卡"));
        return;
    }
    // On SectorFailed the first area is passed empty, so no owner number from the card is weighed.
    writeTo(uid, result == CardResult::Success ? block0 : QString());
}

void CardQueue::writeTo(const CardUid& uid, const QString& block0)
{
    // writeCurrent returns false only after finishCurrent moved past an owner without touching the
    // card, so the next owner gets the same card; the loop ends on true, when every owner is done,
    // or when the queue stops running.
    while (running() && current() >= 0) {
        if (writeCurrent(uid, block0))
            return;
    }
}

bool CardQueue::writeCurrent(const CardUid& uid, const QString& block0)
{
    const int index = m_current;
    CardQueueItem& item = m_items[index];
    Owner owner; // read afresh: an owner edited while the queue runs gets the card as saved
    QString error;
    if (!OwnerRegister::findOwner(item.number, owner, &error)) {
        // A missing owner fails at once and the same card goes to the next owner.
        finishCurrent(CardQueueItem::Result::Failed, oneLine(error));
        return false;
    }
    item.name = owner.name;
    emit itemChanged(index);
    const std::optional<int> onCard = ownerNumberOnCard(block0, m_settings.communityNumber);
    // Without an overwrite question the answer is no, so a card with another owner's number is
    // left and the queue waits for it to be lifted.
    if (anotherOwner(onCard, owner) && !(m_overwrite && m_overwrite(owner, *onCard))) {
        waitForLift(uid, QStringLiteral("此卡是用户 %1 的卡，未改写；请换一张卡").arg(*onCard));
        return true;
    }

    bool declined = false;
    // declined records a no, also when no question is set, so takeOutcome can give the cancelled
    // owner as the cause.
    const auto cancelled = [this, &owner, &declined] {
        declined = !(m_cancelled && m_cancelled(owner));
        return !declined;
    };
    const auto progress = [this](int position) { emit cardProgress(position); };
    const CardRoadOutcome out = MakeOwnerCard(
        owner, m_options.operatorName, m_options.changeKeys, cancelled, progress, m_options.port, uid);
    emit cardProgress(0);
    return takeOutcome(uid, out, declined);
}

bool CardQueue::takeOutcome(const CardUid& uid, const CardRoadOutcome& out, bool declined)
{
    CardQueueItem& item = m_items[m_current];
    if (out.written()) {
        item.uid = StorageAddresses::uidText(uid);
        m_writtenUids.insert(item.uid);
        QString cause;
        if (out.afterFailed) {
            m_bookkeepingFailed = true;
            cause = oneLine(QStringLiteral("卡已写入，但未能保存：") + out.afterError);
        }
        finishCurrent(CardQueueItem::Result::Written, cause);
        if (!m_finished)
            waitForLift(uid, QStringLiteral("已写好，请取下卡片；下一张：") + ownerText(m_current));
        return true;
    }
    // Stopped before the card was touched (the owner's data, a declined cancelled owner): the
    // next owner may have this card.
    if (out.result < 0) {
        finishCurrent(CardQueueItem::Result::Failed,
            declined ? QStringLiteral("已注销，未发卡") : oneLine(out.message));
        return false;
    }
    // The reader, the settings or the database, not the card: nothing to retry on another card.
    if (out.result == CardResult::PortNotOpened || out.result == CardResult::SettingsInvalid
        || out.result == CardResult::NotNoted || out.result == CardResult::Busy) {
        pauseFor(out.message);
        return true;
    }
    const QString cause = oneLine(out.message);
    // With kAttempts at 2, the first failure keeps the owner and waits for the card to be laid
    // again; the second brings attempts to 2 and the owner fails.
    if (++item.attempts < kAttempts) {
        item.cause = cause;
        emit itemChanged(m_current);
        emit attemptFailed(m_current, cause);
        waitForLift(uid, QStringLiteral("写卡失败：%1。请取下卡片重新放上重试，或跳过此用户").arg(cause));
        return true;
    }
    finishCurrent(CardQueueItem::Result::Failed, cause);
    if (!m_finished)
        waitForLift(
            uid, QStringLiteral("写卡失败：%1。请取下卡片；下一张：").arg(cause) + ownerText(m_current));
    return true;
}

void CardQueue::finishCurrent(CardQueueItem::Result result, const QString& cause)
{
    const int index = m_current;
    m_items[index].result = result;
    m_items[index].cause = cause;
    ++m_current;
    emit itemChanged(index);
    // ownerDone comes before finish, so listeners see the last owner's result before finished.
    emit ownerDone(index);
    if (current() < 0)
        finish();
    else
        learnName(m_current);
}

void CardQueue::learnName(int index)
{
    Owner owner;
    // Only an empty name is looked up; a failed load leaves it empty and ownerText then shows just
    // the number.
    if (m_items.at(index).name.isEmpty() && OwnerRegister::LoadOwner(m_items.at(index).number, owner)) {
        m_items[index].name = owner.name;
        emit itemChanged(index);
    }
}

void CardQueue::waitForLift(const CardUid& uid, const QString& instruction)
{
    m_waitingForLift = true;
    m_onReader = uid;
    setPhaseText(instruction);
}

void CardQueue::waitForCard()
{
    m_waitingForLift = false;
    if (current() >= 0)
        setPhaseText(QStringLiteral("请放卡：") + ownerText(m_current));
}

void CardQueue::pauseFor(const QString& reason)
{
    m_paused = true;
    m_timer.stop();
    setInstruction(QStringLiteral("已暂停：") + oneLine(reason));
}

void CardQueue::setPhaseText(const QString& text)
{
    // Text already shown emits nothing, so a poll every interval does not flood statusChanged.
    if (text == m_phaseText && text == m_instruction)
        return; // a look that found nothing new says nothing new
    m_phaseText = text;
    // While paused or finished only m_phaseText changes; the pause or finish message stays until
    // resume.
    if (running())
        setInstruction(text);
}

void CardQueue::setInstruction(const QString& text)
{
    m_instruction = text;
    emit statusChanged();
}

bool CardQueue::loadSettings()
{
    QString error;
    if (!LoadSettings(m_settings, &error)) {
        pauseFor(error);
        return false;
    }
    if (!m_options.port.isEmpty())
        m_settings.port = m_options.port;
    return true;
}

void CardQueue::schedule(int ms)
{
    m_timer.start(ms);
}

void CardQueue::finish()
{
    // Repeated calls, such as stop after the last owner, emit finished once.
    if (m_finished)
        return;
    m_finished = true;
    m_timer.stop();
    setInstruction(QStringLiteral("结束：已写 %1 张，失败 %2，未写 %3")
                       .arg(writtenCount())
                       .arg(failedCount())
                       .arg(leftCount()));
    emit finished();
}

int CardQueue::count(CardQueueItem::Result result) const
{
    return int(std::count_if(m_items.begin(), m_items.end(),
        [result](const CardQueueItem& item) { return item.result == result; }));
}

QString CardQueue::ownerText(int index) const
{
    if (index < 0 || index >= m_items.size())
        return QString();
    const CardQueueItem& item = m_items.at(index);
    // trimmed drops the trailing space while the name is unknown, so owner 12 without a name reads
    // 用户 12.
    return QStringLiteral("用户 %1 %2").arg(item.number).arg(item.name).trimmed();
}
