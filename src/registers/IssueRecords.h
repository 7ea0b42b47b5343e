#pragma once
// The issue records: one row of CardRecord for every owner or property card written
// successfully. Records are never changed; they are listed, searched, exported and deleted.

#include "cards/Records.h"
#include "db/Database.h"
#include "registers/CardRoad.h"

#include <QObject>
#include <QStringList>
#include <QVector>

#include <functional>

// One row of CardRecord.
struct IssueRecord {
    qint64 key = 0; // the row's integer key
    QString date; // 缴费日期, "yyyy-MM-dd"
    QString time; // 缴费时间, "HH:mm:ss"
    QString number; // 卡号
    QString name; // 姓名
    QString address; // 住址
    QString active; // 注销 at issue time: "1" active, "0" cancelled
    QString useCount; // 次数限制, "无限制" when none
    QString validUntil; // 日期限制, "无限制" when none
    QString created; // 创建时间: the holder's creation date and time
    QString operatorName; // 操作员
};

// Announces every record added, so that the issue list shows it whatever command wrote it.
class IssueRecordNotifier : public QObject {
    Q_OBJECT
signals:
    void recordAdded(const IssueRecord& record);
};

namespace IssueRecords {

// The columns of the list that are told apart, in the list's column order.
enum Column { DateColumn = 0, TimeColumn = 1, NumberColumn = 2, CreatedColumn = 8 };

// The fields of the search chooser, in its order.
enum SearchField { ByNumber = 0, ByDate = 1, ByName = 2 };
// "用户卡号", "缴费日期", "持卡人姓名".
QStringList searchFieldNames();
// The field a search names by the chooser's item or by the column it searches ("卡号", "缴费日期",
// "姓名"); false for any other name.
bool searchFieldNamed(const QString& name, SearchField* field);

// The list's column heads and the heads of the exported list ("时间" for the second column).
QStringList listHeads();
QStringList exportHeads();
// The ten cells of a record in the list's column order; 注销 reads "已注销" or "否".
QStringList cells(const IssueRecord& record);

} // namespace IssueRecords

// Which records a list shows and in which order: every record or those whose field equals the
// text exactly; in table order, or by a column of the list (then by table order).
struct IssueRecordQuery {
    bool searched = false;
    IssueRecords::SearchField field = IssueRecords::ByNumber;
    QString text;
    // A column of the list: the number column orders as whole numbers (a number that is no
    // whole number as 0), the others by their characters without regard to case; records that
    // compare equal stay in table order. -1: table order.
    int orderColumn = -1;
    bool ascending = true;
};
namespace IssueRecords {

// Adds the record (its key is set) with today's date and the time now from the program's clock
// (a record that has a date keeps its date and time), and announces it. false with *error on a database
// error.
bool add(IssueRecord& record, QString* error = nullptr);
// The record of an owner card just written: the owner's number, name, address, 注销 state,
// limits ("无限制" for none) and creation time, by the operator logged in.
IssueRecord ownerIssueRecord(const Owner& owner, const QString& operatorName);
bool RecordOwnerIssue(const Owner& owner, const QString& operatorName, QString* error = nullptr);
// The bookkeeping of an owner or property card: its issue record, added once the card is
// written (kind, target and controller left to the caller).
CardBookkeeping issueBookkeeping(const IssueRecord& record);
// Adds the issue record that such bookkeeping carries, as add does; false with *error.
bool addFromBookkeeping(const QJsonObject& data, QString* error = nullptr);

// The query of a search. An empty text is refused with "请选输入<field>!".
bool searchQuery(SearchField field, const QString& text, IssueRecordQuery* query, QString* error = nullptr);

// The statements a list runs, for those that need to see them run elsewhere.
Db::Statement countStatement(const IssueRecordQuery& query, int limit = -1);
Db::Statement pageStatement(const IssueRecordQuery& query, int offset, int limit);

// How many records the query covers, counting no further than limit when it is not negative (a
// list that shows the first rows asks only whether there are more: the count reads what it
// counts); false with *error on a database error.
bool count(const IssueRecordQuery& query, int* records, QString* error = nullptr, int limit = -1);
// limit records of the query from offset, in its order.
bool page(const IssueRecordQuery& query, int offset, int limit, QVector<IssueRecord>& records,
    QString* error = nullptr);
// The keys of the records the query covers, in its order.
bool keys(const IssueRecordQuery& query, QVector<qint64>& keys, QString* error = nullptr);
// Hands every record of the query to read in its order, one row at a time from the database;
// read returns false to stop (the call then returns true). false with *error on a database error.
bool forEach(const IssueRecordQuery& query, const std::function<bool(const IssueRecord&)>& read,
    QString* error = nullptr);

// Every record in table order; false with *error on a database error.
bool all(QVector<IssueRecord>& records, QString* error = nullptr);
// The records whose field equals text exactly, in table order. An empty text is refused as
// searchQuery refuses it.
bool search(SearchField field, const QString& text, QVector<IssueRecord>& records, QString* error = nullptr);
// Deletes exactly the records of these keys, in one transaction; keys no longer present are
// passed over. *deleted receives how many went.
bool remove(const QVector<qint64>& keys, int* deleted = nullptr, QString* error = nullptr);

// Told how many records of how many are written so far; answers false to cancel the export.
using ExportProgress = std::function<bool(qint64 written, qint64 total)>;
enum class ExportResult { Written, Cancelled, Failed };
// Writes the records of the query in its order next to the database as a workbook, or as
// tab-separated text when tsv is set, to path when it is not empty. The rows go from the
// database to the file as they are read, so that a million records take no more memory than
// a few; progress is told every few thousand rows. Written: *message receives
// "发卡记录保存成功!" and the file's path on a second line. Cancelled: no file is left.
// Failed: *error the cause, no file left.
ExportResult exportList(const IssueRecordQuery& query, bool tsv, const QString& path, QString* message,
    QString* error = nullptr, const ExportProgress& progress = {});

IssueRecordNotifier* notifier();

} // namespace IssueRecords
