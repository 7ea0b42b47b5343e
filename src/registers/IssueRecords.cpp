/*
 * Reads and writes the CardRecord table of issue records. An IssueRecordQuery becomes SQL through
 * condition and order, which selectStatement joins. forEachOf runs that SQL and turns each row
 * into a record with recordFrom, and the list, page, search and export calls are all built on it.
 * add inserts a record and announces it through the single notifier. bookkeepingFields pairs
 * column names with record fields, so issueBookkeeping and addFromBookkeeping write and read the
 * same JSON keys.
 */
#include "registers/IssueRecords.h"

#include "cards/Clock.h"
#include "cards/DateTimeText.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/TextColumns.h"
#include "registers/CardJournal.h"
#include "registers/ListExport.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <iterator>

namespace {

// Stored in 次数限制 and 日期限制 when the owner has no such limit.
const QString kUnlimited = QStringLiteral("无限制");
// recordFrom reads these by position 0 to 10, so this order and its indices must change together.
const QString kColumns
    = QStringLiteral("rid, \"缴费日期\", \"缴费时间\", \"卡号\", \"姓名\", \"住址\", \"注销\", "
                     "\"次数限制\", \"日期限制\", \"创建时间\", \"操作员\"");

// Always returns false, so a caller can return its result directly; error may be null.
bool failed(QString* error, const QString& what, const QSqlError& e)
{
    if (error)
        *error = what + Db::errorText(e);
    return false;
}

// The record of a row of a query of kColumns.
IssueRecord recordFrom(const QSqlQuery& q)
{
    IssueRecord r;
    r.key = q.value(0).toLongLong();
    r.date = q.value(1).toString();
    r.time = q.value(2).toString();
    r.number = q.value(3).toString();
    r.name = q.value(4).toString();
    r.address = q.value(5).toString();
    r.active = q.value(6).toString();
    r.useCount = q.value(7).toString();
    r.validUntil = q.value(8).toString();
    r.created = q.value(9).toString();
    r.operatorName = q.value(10).toString();
    return r;
}

// The stored columns of the list's columns, in the list's order.
const char* const kListColumns[] = { "缴费日期", "缴费时间", "卡号", "姓名", "住址", "注销", "次数限制",
    "日期限制", "创建时间", "操作员" };

// Returns true when the search must be refused. The message uses the chooser's name for the field:
// ByDate gives "请选输入缴费日期!". A field outside the chooser gives an empty name.
bool emptySearch(IssueRecords::SearchField field, const QString& text, QString* error)
{
    if (!text.isEmpty())
        return false;
    if (error)
        *error
            = QStringLiteral("请选输入") + IssueRecords::searchFieldNames().value(field) + QLatin1Char('!');
    return true;
}

// The columns the search fields search, in their order.
const QStringList& searchColumns()
{
    // Indexed by SearchField: ByNumber 0 searches 卡号, ByDate 1 searches 缴费日期 and ByName 2 searches
    // 姓名.
    static const QStringList columns
        = { QStringLiteral("卡号"), QStringLiteral("缴费日期"), QStringLiteral("姓名") };
    return columns;
}

// " WHERE <column> = ?" for a search, nothing for every record; the value goes to *values.
QString condition(const IssueRecordQuery& query, QVariantList* values)
{
    // An unsearched query adds no value, so the statement has no placeholder for it.
    if (!query.searched)
        return QString();
    *values << query.text;
    // A field outside 0..2 is clamped to the nearest column: -1 searches 卡号 and 5 searches 姓名. The
    // text is bound to a placeholder and never spliced into the SQL.
    const int field = std::clamp(int(query.field), 0, int(searchColumns().size()) - 1);
    return QStringLiteral(" WHERE ") + Db::quoted(searchColumns().at(field)) + QStringLiteral(" = ?");
}

// " ORDER BY ..." ending with the key, so that equal records keep table order.
QString order(const IssueRecordQuery& query)
{
    const int column = query.orderColumn;
    // -1, or any index past the ten list columns, gives table order.
    if (column < 0 || column >= int(std::size(kListColumns)))
        return QStringLiteral(" ORDER BY rid");
    const QString name = QString::fromUtf8(kListColumns[column]);
    // lower() rather than a collation: both database engines the registers are written for know it.
    const QString key = column == IssueRecords::NumberColumn
        ? numberExpression(name)
        : QStringLiteral("lower(") + Db::quoted(name) + QLatin1Char(')');
    // rid breaks ties, so pages taken with LIMIT and OFFSET under the same order neither repeat
    // nor skip records that compare equal.
    return QStringLiteral(" ORDER BY ") + key + (query.ascending ? QString() : QStringLiteral(" DESC"))
        + QStringLiteral(", rid");
}

Db::Statement selectStatement(const QString& columns, const IssueRecordQuery& query)
{
    Db::Statement s;
    // Only condition binds a value and order adds none, so s.values lines up with the
    // placeholders.
    s.sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM \"CardRecord\"")
        + condition(query, &s.values) + order(query);
    return s;
}

bool runStatement(QSqlQuery& q, const Db::Statement& s, QString* error)
{
    // The rows are read once, in order, so the driver need not keep the rows already passed; this
    // matters when a large list is exported.
    q.setForwardOnly(true);
    return Db::run(q, s.sql, s.values, QStringLiteral("读取发卡记录失败"), error);
}

// Hands the records of a statement over kColumns to read one at a time, until read says stop.
bool forEachOf(const Db::Statement& s, const std::function<bool(const IssueRecord&)>& read, QString* error)
{
    QSqlQuery q(Db::connection());
    if (!runStatement(q, s, error))
        return false;
    // When read returns false the loop stops early and the call counts as a success.
    while (q.next())
        if (!read(recordFrom(q)))
            return true;
    // An error left after the loop means the rows stopped because of a failure rather than at
    // their end.
    return !q.lastError().isValid() || failed(error, QStringLiteral("读取发卡记录失败："), q.lastError());
}

// Every record of a statement over kColumns; records unchanged on a failure.
bool readAll(const Db::Statement& s, QVector<IssueRecord>& records, QString* error)
{
    // The records are gathered in a local vector and swapped in only on success, so the caller's
    // vector survives a failed read.
    QVector<IssueRecord> out;
    const bool read = forEachOf(
        s,
        [&](const IssueRecord& r) {
            out.append(r);
            return true;
        },
        error);
    if (read)
        records.swap(out);
    return read;
}

bool readAll(const IssueRecordQuery& query, QVector<IssueRecord>& records, QString* error)
{
    return readAll(selectStatement(kColumns, query), records, error);
}

} // namespace

namespace IssueRecords {

QStringList searchFieldNames()
{
    return { QStringLiteral("用户卡号"), QStringLiteral("缴费日期"), QStringLiteral("持卡人姓名") };
}

bool searchFieldNamed(const QString& name, SearchField* field)
{
    // Chooser names are tried first, then column names: "姓名" is not a chooser item but is column
    // 2, so it gives ByName. *field is written even when neither list has the name.
    int index = int(searchFieldNames().indexOf(name));
    if (index < 0)
        index = int(searchColumns().indexOf(name));
    *field = SearchField(index);
    return index >= 0;
}

QStringList listHeads()
{
    return { QStringLiteral("发卡日期"), QStringLiteral("发卡时间"), QStringLiteral("编号"),
        QStringLiteral("姓名"), QStringLiteral("住址"), QStringLiteral("注销"), QStringLiteral("次数"),
        QStringLiteral("截止日期"), QStringLiteral("创建时间"), QStringLiteral("操作员") };
}

QStringList exportHeads()
{
    QStringList heads = listHeads();
    // The exported heads differ only in the second column.
    heads[1] = QStringLiteral("时间");
    return heads;
}

QStringList cells(const IssueRecord& r)
{
    // Only "0" reads as cancelled; any other text, including an empty one, shows "否".
    const QString cancelled
        = r.active == QLatin1String("0") ? QStringLiteral("已注销") : QStringLiteral("否");
    return { r.date, r.time, r.number, r.name, r.address, cancelled, r.useCount, r.validUntil, r.created,
        r.operatorName };
}

bool add(IssueRecord& record, QString* error)
{
    const QDateTime now = Clock::now();
    // Both date and time come from now only when the date is empty; a record with a date but no
    // time keeps the empty time.
    if (record.date.isEmpty()) {
        record.date = DateText(now.date());
        record.time = TimeText(now.time());
    }
    QSqlQuery q(Db::connection());
    q.prepare(QStringLiteral(
        "INSERT INTO \"CardRecord\" (\"缴费日期\", \"缴费时间\", \"卡号\", \"姓名\", \"住址\", "
        "\"注销\", \"次数限制\", \"日期限制\", \"创建时间\", \"操作员\") "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING rid"));
    // Null strings are bound as empty text, so each column receives '' rather than NULL.
    for (const QString& value : { record.date, record.time, record.number, record.name, record.address,
             record.active, record.useCount, record.validUntil, record.created, record.operatorName })
        q.addBindValue(value.isNull() ? QStringLiteral("") : value);
    if (!q.exec())
        return failed(error, QStringLiteral("发卡记录保存失败："), q.lastError());
    // RETURNING gives the new rid; the key is 0 if no row comes back.
    record.key = q.next() ? q.value(0).toLongLong() : 0;
    // The signal goes out only after the insert succeeded.
    emit notifier()->recordAdded(record);
    return true;
}

IssueRecord ownerIssueRecord(const Owner& owner, const QString& operatorName)
{
    IssueRecord r;
    r.number = QString::number(owner.number);
    r.name = owner.name;
    r.address = owner.address;
    // Stored as "1" or "0", the text cells later reads.
    r.active = QLatin1String(owner.limits.active ? "1" : "0");
    r.useCount = owner.limits.useCount ? QString::number(*owner.limits.useCount) : kUnlimited;
    r.validUntil = owner.limits.validUntil.isValid() ? DateText(owner.limits.validUntil) : kUnlimited;
    // Date and time of creation are joined with one space.
    r.created = Db::Text::of(owner.createdDate) + QLatin1Char(' ') + Db::Text::of(owner.createdTime);
    r.operatorName = operatorName;
    return r;
}

bool RecordOwnerIssue(const Owner& owner, const QString& operatorName, QString* error)
{
    IssueRecord r = ownerIssueRecord(owner, operatorName);
    return add(r, error);
}

namespace {

    // The fields an issue record keeps beyond its date and time, under their column names.
    QVector<QPair<QString, QString IssueRecord::*>> bookkeepingFields()
    {
        // The date and time are left out; addFromBookkeeping takes them from the moment the card
        // was written.
        return { { QStringLiteral("卡号"), &IssueRecord::number },
            { QStringLiteral("姓名"), &IssueRecord::name }, { QStringLiteral("住址"), &IssueRecord::address },
            { QStringLiteral("注销"), &IssueRecord::active },
            { QStringLiteral("次数限制"), &IssueRecord::useCount },
            { QStringLiteral("日期限制"), &IssueRecord::validUntil },
            { QStringLiteral("创建时间"), &IssueRecord::created },
            { QStringLiteral("操作员"), &IssueRecord::operatorName } };
    }

} // namespace

CardBookkeeping issueBookkeeping(const IssueRecord& record)
{
    CardBookkeeping b;
    b.operatorName = record.operatorName;
    b.step = CardJournal::kIssueRecordStep;
    for (const auto& [column, field] : bookkeepingFields())
        b.data.insert(column, record.*field);
    return b;
}

bool addFromBookkeeping(const QJsonObject& data, QString* error)
{
    IssueRecord r;
    // A key missing from the data gives an empty field.
    for (const auto& [column, field] : bookkeepingFields())
        r.*field = data.value(column).toString();
    // Completed later from the journal, the record keeps the day the card was written.
    const QDateTime written = QDateTime::fromString(
        data.value(CardJournal::kWrittenAtKey).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A missing or unreadable moment leaves the date empty, so add stamps the record with the time
    // now.
    if (written.isValid()) {
        r.date = DateText(written.date());
        r.time = TimeText(written.time());
    }
    return add(r, error);
}

bool searchQuery(SearchField field, const QString& text, IssueRecordQuery* query, QString* error)
{
    if (emptySearch(field, text, error))
        return false;
    *query = IssueRecordQuery();
    query->searched = true;
    query->field = field;
    query->text = text;
    return true;
}

Db::Statement countStatement(const IssueRecordQuery& query, int limit)
{
    Db::Statement s;
    const QString where = condition(query, &s.values);
    // A negative limit counts every matching row.
    if (limit < 0) {
        s.sql = QStringLiteral("SELECT count(*) FROM \"CardRecord\"") + where;
        return s;
    }
    // The inner LIMIT caps the rows counted: with limit 101 and 5000 matches the count is 101. The
    // search value is bound before the limit, matching the placeholder order.
    s.sql = QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM \"CardRecord\"") + where
        + QStringLiteral(" LIMIT ?) AS counted");
    s.values << limit;
    return s;
}

Db::Statement pageStatement(const IssueRecordQuery& query, int offset, int limit)
{
    Db::Statement s = selectStatement(kColumns, query);
    // The values are appended limit first, then offset, the order of the placeholders.
    s.sql += QStringLiteral(" LIMIT ? OFFSET ?");
    s.values << limit << offset;
    return s;
}

bool count(const IssueRecordQuery& query, int* records, QString* error, int limit)
{
    QSqlQuery q(Db::connection());
    if (!runStatement(q, countStatement(query, limit), error))
        return false;
    *records = q.next() ? q.value(0).toInt() : 0;
    return true;
}

bool page(const IssueRecordQuery& query, int offset, int limit, QVector<IssueRecord>& records, QString* error)
{
    return readAll(pageStatement(query, offset, limit), records, error);
}

bool keys(const IssueRecordQuery& query, QVector<qint64>& keys, QString* error)
{
    // Selects only rid, under the same condition and order as the list.
    const Db::Statement s = selectStatement(QStringLiteral("rid"), query);
    return Db::readKeys(s.sql, s.values, keys, QStringLiteral("读取发卡记录失败"), error);
}

bool forEach(
    const IssueRecordQuery& query, const std::function<bool(const IssueRecord&)>& read, QString* error)
{
    return forEachOf(selectStatement(kColumns, query), read, error);
}

bool all(QVector<IssueRecord>& records, QString* error)
{
    return readAll(IssueRecordQuery(), records, error);
}

bool search(SearchField field, const QString& text, QVector<IssueRecord>& records, QString* error)
{
    IssueRecordQuery query;
    return searchQuery(field, text, &query, error) && readAll(query, records, error);
}

bool remove(const QVector<qint64>& keys, int* deleted, QString* error)
{
    int count = 0;
    // Every delete runs in one transaction, and the first failure makes the body return false. The
    // counts come from numRowsAffected, so keys already gone add 0, and *deleted is written only
    // on success.
    const bool removed = Db::inTransaction(QStringLiteral("删除发卡记录失败"), error, [&] {
        QSqlQuery q(Db::connection());
        q.prepare(QStringLiteral("DELETE FROM \"CardRecord\" WHERE rid = ?"));
        for (qint64 key : keys) {
            q.addBindValue(key);
            if (!q.exec())
                return failed(error, QStringLiteral("删除发卡记录失败："), q.lastError());
            count += q.numRowsAffected();
        }
        return true;
    });
    if (!removed)
        return false;
    if (deleted)
        *deleted = count;
    return true;
}

ExportResult exportList(const IssueRecordQuery& query, bool tsv, const QString& path, QString* message,
    QString* error, const ExportProgress& progress)
{
    // Told every so many rows: often enough for a moving bar, rarely enough to cost nothing.
    constexpr int kProgressRows = 2000;
    const QString extension = tsv ? QStringLiteral("tsv") : QStringLiteral("xlsx");
    const QString file
        = path.isEmpty() ? ListExport::pathNextToDatabase(QStringLiteral("发卡记录"), extension) : path;
    int total = 0;
    // The total is counted only when progress is wanted; otherwise it stays 0.
    if (progress && !count(query, &total, error))
        return ExportResult::Failed;
    ListExport::Writer writer;
    if (!writer.open(file, tsv ? ListExport::Format::Tsv : ListExport::Format::Xlsx, exportHeads(), error))
        return ExportResult::Failed;
    qint64 written = 0;
    // Progress is told 0 of total before any row, and a false answer cancels before the table is
    // read.
    bool cancelled = progress && !progress(0, total);
    bool rowFailed = false;
    // A cancel at the start skips forEach entirely.
    const bool read = cancelled
        || forEach(
            query,
            [&](const IssueRecord& r) {
                if (!writer.addRow(cells(r), error)) {
                    rowFailed = true;
                    return false;
                }
                // Progress is told at every 2000th row (2000, 4000, …); a false answer stops the
                // rows.
                if (++written % kProgressRows == 0 && progress && !progress(written, total)) {
                    cancelled = true;
                    return false;
                }
                return true;
            },
            error);
    if (cancelled)
        return ExportResult::Cancelled; // the writer leaves no file
    // The file is finished only when every row was read and written.
    if (!read || rowFailed || !writer.finish(error))
        return ExportResult::Failed;
    // A last report gives the exact count, such as 4500 of 4500, which the every-2000 reports
    // would miss.
    if (progress)
        progress(written, total);
    if (message)
        *message = QStringLiteral("发卡记录保存成功!\n") + file;
    return ExportResult::Written;
}

IssueRecordNotifier* notifier()
{
    // A function-local static: every caller gets the same notifier, created on the first call.
    static IssueRecordNotifier instance;
    return &instance;
}

} // namespace IssueRecords
