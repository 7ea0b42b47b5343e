/*
 * Keeps the CardJournal table, which pairs each card write with its bookkeeping. A write goes
 * through begin (state 准备) and noteImage (UID and blocks), then markFailed or settle. settle runs
 * the step and sets 已记录 in one transaction, and falls back to 已写卡 when that fails. list reads
 * entries back; complete, verifyAndComplete and drop close open ones, and runStep dispatches a
 * stored step name to the register that saves it. Images are stored as fifteen block texts joined
 * by newlines, and bookkeeping as compact JSON of step and data.
 */
#include "registers/CardJournal.h"

#include "cards/Clock.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "db/TextColumns.h"
#include "registers/Blacklist.h"
#include "registers/IssueRecords.h"
#include "registers/PropertyRegister.h"
#include "registers/SettingCards.h"
#include "registers/StorageAddresses.h"

#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>

namespace CardJournal {

QJsonArray numberList(const QVector<int>& numbers)
{
    QJsonArray texts;
    for (const int number : numbers)
        texts.append(Db::Text::of(number));
    return texts;
}

namespace {

    // The order of kColumns is the index order that entryOf reads.
    const QString kTable = QStringLiteral("\"CardJournal\"");
    const QString kColumns = QStringLiteral(
        "\"rid\", \"time\", \"operator\", \"kind\", \"target\", \"controller\", \"uid\", \"image\", "
        "\"state\", \"bookkeeping\", \"detail\"");

    bool refuse(QString* error, const QString& text)
    {
        if (error)
            *error = text;
        return false;
    }

    QString imageText(const std::array<QString, 15>& blocks)
    {
        QStringList lines;
        for (const QString& b : blocks)
            lines << b;
        // Fifteen blocks always give fourteen newlines, so imageBlocks splits them back into the
        // same positions.
        return lines.join(QLatin1Char('\n'));
    }

    std::array<QString, 15> imageBlocks(const QString& text)
    {
        std::array<QString, 15> blocks;
        // An empty image, as before noteImage, gives fifteen empty blocks. Lines beyond fifteen
        // are ignored, and missing ones stay empty.
        if (text.isEmpty())
            return blocks;
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < 15 && i < lines.size(); ++i)
            blocks[i] = lines.at(i);
        return blocks;
    }

    QString bookkeepingText(const CardBookkeeping& card)
    {
        // No step stores an empty bookkeeping text. entryOf then parses it to an empty object, so
        // the step is empty and runStep does nothing.
        if (card.step.isEmpty())
            return QString();
        const QJsonObject o { { QStringLiteral("step"), card.step }, { QStringLiteral("data"), card.data } };
        return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }

    Entry entryOf(const QSqlQuery& q)
    {
        Entry e;
        e.id = q.value(0).toLongLong();
        e.time = q.value(1).toString();
        e.card.operatorName = q.value(2).toString();
        e.card.kind = q.value(3).toString();
        e.card.target = q.value(4).toString();
        Db::Text::read(q.value(5).toString(), e.card.controller);
        e.uid = q.value(6).toString();
        e.image = imageBlocks(q.value(7).toString());
        e.state = q.value(8).toString();
        const QJsonObject o = QJsonDocument::fromJson(q.value(9).toString().toUtf8()).object();
        e.card.step = o.value(QStringLiteral("step")).toString();
        e.card.data = o.value(QStringLiteral("data")).toObject();
        e.detail = q.value(10).toString();
        return e;
    }

    // Sets the state (and detail) of the entry; false with *error.
    bool setState(qint64 id, const QString& state, const QString& detail, const QString& what, QString* error)
    {
        QSqlQuery q(Db::connection());
        return Db::run(q,
            QStringLiteral("UPDATE %1 SET \"state\" = ?, \"detail\" = ? WHERE \"rid\" = ?").arg(kTable),
            { state, detail, id }, what, error);
    }

    // Runs the card's bookkeeping step; a card without one has nothing to save.
    bool runStep(const CardBookkeeping& card, QString* error)
    {
        // Steps match by exact name. Each saver gets the stored data, plus card.progress for
        // property flags.
        if (card.step.isEmpty())
            return true;
        if (card.step == kIssueRecordStep)
            return IssueRecords::addFromBookkeeping(card.data, error);
        if (card.step == kSettingsStep)
            return saveCarriedSettings(card.data, error);
        if (card.step == kOwnerFlagsStep)
            return Blacklist::saveFlags(card.data, error);
        if (card.step == kPropertyFlagsStep)
            return PropertyRegister::saveCancelledFlags(card.data, card.progress, error);
        // An unknown step name fails, so settle or complete leaves the entry open.
        return refuse(error, QStringLiteral("未知的补记内容“%1”").arg(card.step));
    }

    bool load(qint64 id, Entry& entry, QString* error)
    {
        QSqlQuery q(Db::connection());
        if (!Db::run(q, QStringLiteral("SELECT %1 FROM %2 WHERE \"rid\" = ?").arg(kColumns, kTable), { id },
                QStringLiteral("读取制卡记录失败"), error))
            return false;
        // A missing rid is reported with the id rather than as a database error.
        if (!q.next())
            return refuse(error, QStringLiteral("没有编号为 %1 的制卡记录").arg(id));
        entry = entryOf(q);
        return true;
    }

    // The entry, when it is still open; otherwise false with the reason.
    bool loadOpen(qint64 id, Entry& entry, const QString& action, QString* error)
    {
        if (!load(id, entry, error))
            return false;
        // Only 准备 and 已写卡 entries pass. The refusal names the current state and the action tried,
        // e.g. 补记.
        return entry.isOpen()
            || refuse(
                error, QStringLiteral("制卡记录 %1 的状态是“%2”，不能%3").arg(id).arg(entry.state, action));
    }

    // Names the blocks of the card that are not the entry's image; empty when none.
    QString differences(const std::array<QString, 15>& card, const std::array<QString, 15>& entry)
    {
        QStringList lines;
        for (int i = 0; i < 15; ++i)
            if (card[i].compare(entry[i], Qt::CaseInsensitive) != 0)
                lines << QStringLiteral("第%1块：卡上 %2，应为 %3").arg(i).arg(card[i], entry[i]);
        return lines.join(QLatin1Char('\n'));
    }

} // namespace

bool begin(const CardBookkeeping& card, qint64& id, QString* error)
{
    QSqlQuery q(Db::connection());
    const QString what = QStringLiteral("数据库无法写入，未写卡");
    // uid, image and detail start empty. noteImage fills uid, and an empty uid later tells
    // verifyAndComplete that nothing reached the card.
    if (!Db::run(q,
            QStringLiteral(
                "INSERT INTO %1 (\"time\", \"operator\", \"kind\", \"target\", \"controller\", \"uid\", "
                "\"image\", \"state\", \"bookkeeping\", \"detail\") VALUES (?, ?, ?, ?, ?, '', '', ?, ?, '') "
                "RETURNING rid")
                .arg(kTable),
            { Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), card.operatorName, card.kind,
                card.target, Db::Text::of(card.controller), kPrepared, bookkeepingText(card) },
            what, error))
        return false;
    // id becomes 0 when the insert returns no row.
    id = q.next() ? q.value(0).toLongLong() : 0;
    return true;
}

bool noteImage(qint64 id, const CardUid& uid, const std::array<QString, 15>& blocks, QString* error)
{
    QSqlQuery q(Db::connection());
    return Db::run(q,
        QStringLiteral("UPDATE %1 SET \"uid\" = ?, \"image\" = ? WHERE \"rid\" = ?").arg(kTable),
        { StorageAddresses::uidText(uid), imageText(blocks), id }, QStringLiteral("数据库无法写入，未写卡"),
        error);
}

void markFailed(qint64 id, const QString& why)
{
    // The update passes no error output, so its failure is not reported and the entry keeps its
    // open state.
    setState(id, kWriteFailed, why, QString(), nullptr);
}

bool settle(qint64 id, const CardBookkeeping& card, QString* error)
{
    // The step and the 已记录 state share one transaction, so both are saved or neither is.
    const bool saved = Db::inTransaction(QStringLiteral("保存制卡记录失败"), error, [&] {
        return runStep(card, error)
            && setState(id, kRecorded, QString(), QStringLiteral("保存制卡记录失败"), error);
    });
    // On failure the entry is set to 已写卡 outside the transaction, with the step's error as detail,
    // so it shows as open. A failure of this update is ignored.
    if (!saved)
        setState(id, kWritten, error ? *error : QString(), QString(), nullptr);
    return saved;
}

bool list(bool all, QVector<Entry>& entries, QString* error)
{
    entries.clear();
    QSqlQuery q(Db::connection());
    // Without all, only 准备 and 已写卡 rows are read. Both cases sort by rid, oldest first.
    const QString where = all ? QString() : QStringLiteral(" WHERE \"state\" IN (?, ?)");
    const QVariantList values = all ? QVariantList() : QVariantList { kPrepared, kWritten };
    if (!Db::run(q, QStringLiteral("SELECT %1 FROM %2%3 ORDER BY \"rid\"").arg(kColumns, kTable, where),
            values, QStringLiteral("读取制卡记录失败"), error))
        return false;
    while (q.next())
        entries.append(entryOf(q));
    return true;
}

QStringList listHeads()
{
    return { QStringLiteral("编号"), QStringLiteral("时间"), QStringLiteral("卡类"), QStringLiteral("对象"),
        QStringLiteral("状态") };
}

QStringList cells(const Entry& entry)
{
    return { QString::number(entry.id), entry.time, entry.card.kind, entry.card.target, entry.state };
}

bool complete(qint64 id, QString* error)
{
    Entry entry;
    if (!loadOpen(id, entry, QStringLiteral("补记"), error))
        return false;
    const QString what = QStringLiteral("补记失败");
    return Db::inTransaction(what, error, [&] {
        // The state is taken inside the transaction: two workstations completing the same entry
        // do its bookkeeping once.
        QSqlQuery q(Db::connection());
        // The conditional UPDATE claims the entry: only one transaction can move it out of an open
        // state, and numRowsAffected tells whether this one did.
        if (!Db::run(q,
                QStringLiteral(
                    "UPDATE %1 SET \"state\" = ?, \"detail\" = '' WHERE \"rid\" = ? AND \"state\" IN (?, ?)")
                    .arg(kTable),
                { kRecorded, id, kPrepared, kWritten }, what, error))
            return false;
        if (q.numRowsAffected() != 1)
            return refuse(error, QStringLiteral("制卡记录 %1 已由他人处理").arg(id));
        // The step runs on a copy with writtenAt set to the entry's time, so its data carries when
        // the card was written.
        CardBookkeeping late = entry.card;
        late.data.insert(kWrittenAtKey, entry.time);
        // The claimed state and the step stand or fall together inside the transaction.
        return runStep(late, error);
    });
}

bool verifyAndComplete(qint64 id, const QString& port, QString* error)
{
    Entry entry;
    if (!loadOpen(id, entry, QStringLiteral("核对"), error))
        return false;
    // An empty uid means noteImage never ran for this entry.
    if (entry.uid.isEmpty())
        return refuse(error, QStringLiteral("制卡记录 %1 在写卡之前就中断了，卡上没有它的数据").arg(id));
    LocalSettings settings;
    if (!LoadSettings(settings, error))
        return false;
    // A port from the caller replaces the saved one for this read only, since settings is local.
    if (!port.isEmpty())
        settings.port = port;
    CardImage card;
    QString readError;
    ReadCard(settings, card, {}, nullptr, &readError);
    // Success is judged by card.result. readError is added below the result text when it has any.
    if (card.result != CardResult::Success) {
        const QString text = ReadResultText(card.result);
        return refuse(error, readError.isEmpty() ? text : text + QLatin1Char('\n') + readError);
    }
    const QString differ = differences(card.blocks, entry.image);
    if (!differ.isEmpty())
        return refuse(error, QStringLiteral("卡上的数据与制卡记录 %1 不符，未补记：\n").arg(id) + differ);
    // complete loads the entry again and claims it in its own transaction, so a change made since
    // the first load is still caught.
    return complete(id, error);
}

bool drop(qint64 id, QString* error)
{
    Entry entry;
    if (!loadOpen(id, entry, QStringLiteral("作废"), error))
        return false;
    // Only the state changes, to 已作废; the detail already kept is written back unchanged.
    return setState(id, kDropped, entry.detail, QStringLiteral("作废制卡记录失败"), error);
}

bool parseId(const QString& text, qint64& id, QString* error)
{
    bool ok = false;
    id = text.trimmed().toLongLong(&ok);
    // Surrounding spaces are allowed. Zero, negatives and non-numbers are refused: " 12 " gives
    // 12, while "0" fails.
    return (ok && id > 0) || refuse(error, QStringLiteral("制卡记录编号有误：“%1”").arg(text));
}

} // namespace CardJournal
