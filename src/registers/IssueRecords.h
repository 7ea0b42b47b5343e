#pragma once
// The issue records: one row of CardRecord for every owner or property card written
// successfully. Records are never changed; they are listed, searched, exported and deleted.

#include "cards/Records.h"
#include "registers/CardRoad.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVector>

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

// The fields of the search chooser, in its order.
enum SearchField { ByNumber = 0, ByDate = 1, ByName = 2 };
// "用户卡号", "缴费日期", "持卡人姓名".
QStringList searchFieldNames();

// The list's column heads and the heads of the exported list ("时间" for the second column).
QStringList listHeads();
QStringList exportHeads();
// The ten cells of a record in the list's column order; 注销 reads "已注销" or "否".
QStringList cells(const IssueRecord& record);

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

// Every record in table order; false with *error on a database error.
bool all(QVector<IssueRecord>& records, QString* error = nullptr);
// The records whose field equals text exactly, in table order. An empty text is refused with
// "请选输入<field>!".
bool search(SearchField field, const QString& text, QVector<IssueRecord>& records, QString* error = nullptr);

// The same as keys only, for a list that reads its rows as they are shown: a hundred thousand
// keys are read in a moment, a hundred thousand records are not.
bool allKeys(QVector<qint64>& keys, QString* error = nullptr);
bool searchKeys(SearchField field, const QString& text, QVector<qint64>& keys, QString* error = nullptr);
// Adds the records of these keys to *records; keys no longer present are passed over.
bool load(const QVector<qint64>& keys, QHash<qint64, IssueRecord>& records, QString* error = nullptr);
// Deletes exactly the records of these keys, in one transaction; keys no longer present are
// passed over. *deleted receives how many went.
bool remove(const QVector<qint64>& keys, int* deleted = nullptr, QString* error = nullptr);

// Writes the list (the records in list order) next to the database as a workbook, or as
// tab-separated text when tsv is set, to path when it is not empty. *message receives
// "发卡记录保存成功!" and the file's path on a second line; false with *error.
bool exportList(const QVector<IssueRecord>& records, bool tsv, const QString& path, QString* message,
    QString* error = nullptr);

IssueRecordNotifier* notifier();

} // namespace IssueRecords
