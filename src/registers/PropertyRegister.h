#pragma once
// The property card register: one row of wuyecard per card of the property staff, the issue
// of their cards, the cancel card that tells the controllers which cards are lost and the
// call-elevator password card.

#include "cards/Records.h"
#include "registers/CardRoad.h"
#include "registers/NumberText.h"
#include "registers/SaveMode.h"

#include <QHash>
#include <QStringList>
#include <QVector>
#include <array>

namespace PropertyRegister {

// New cards are numbered from the first to the last of these.
constexpr int kFirstNumber = 65001;
constexpr int kLastNumber = 65500;
// The cancel card holds this many card numbers and no more.
constexpr int kCancelCardCapacity = 88;
constexpr int kCallPasswords = 10;

// The search fields of the property tab's search chooser, in its order.
enum SearchField { ByNumber = 0, ByName = 1, ByDepartment = 2 };
QStringList searchFields(); // "卡号", "姓名", "所属部门"

// The seven cells of a list row: number, name, phone, department, "否" for an active card, "是"
// for a cancelled one (empty for any other flag), valid-until date, remarks.
QStringList rowCells(const PropertyCard& card);
// The list's column heads.
QStringList listHeads();

// Every card in table order; false with *error on a database error.
bool all(QVector<PropertyCard>& cards, QString* error = nullptr);
// The cards whose field equals text exactly, in table order.
bool search(SearchField field, const QString& text, QVector<PropertyCard>& cards, QString* error = nullptr);

// The same as keys only (the integer key of each row), for a list that reads its cards as they
// are shown. Every card in table order, or in number order (numbers compared as integers,
// equal ones in table order) as the database's number index holds them.
enum class ListOrder { Table, Number };
bool allKeys(ListOrder order, QVector<qint64>& keys, QString* error = nullptr);
bool searchKeys(SearchField field, const QString& text, QVector<qint64>& keys, QString* error = nullptr);
// Adds the cards of these keys to cards; keys no longer present are passed over.
bool loadCards(const QVector<qint64>& keys, QHash<qint64, PropertyCard>& cards, QString* error = nullptr);
// A row is found by the number its text holds: a file of an older program may keep "007" for 7.
// The key of the card with this number; 0 when there is none or on a database error.
qint64 keyOf(int number, QString* error = nullptr);

// Copies the first row holding this number into card; false (card unchanged) when there is
// none, and false with *error on a database error or when the row holds a text its card cannot.
bool LoadPropertyCard(int number, PropertyCard& card, QString* error = nullptr);

// The first number from kFirstNumber to kLastNumber that no card has; 0 when every one is
// taken (or on a database error, with *error).
int NextPropertyNumber(QString* error = nullptr);
// The refusal shown when NextPropertyNumber has nothing to offer.
QString noFreeNumberText();

using ::kNotANumber;
using ::numberFromText;
using ::optionalNumberFromText;

// Empty when a card can have this number (1 to 65535); otherwise the message that says so. A
// number given to a command is asked here first, so that a text that is no number
// (kNotANumber) gets this message.
QString numberProblem(const std::optional<int>& number);

// Empty when the card can be stored; otherwise the message naming the field that cannot be:
// a number that is not 1 to 65535 (none included), a valid-until date that is not a real date,
// a name, phone or department longer than its edit allows.
QString validate(const PropertyCard& card);

using ::SaveMode;
// Stores the card under its number as plain decimal text and makes it active (注销状态 "0"); the
// date is stored as "yyyy-MM-dd". Adding a number that a row already holds is refused with
// "输入的物业卡号已存在，请重新填写!"; editing replaces the first row holding the number, or
// appends it when none does. false with *error (nothing stored) on a refusal or a database
// error.
bool SavePropertyCard(const PropertyCard& card, SaveMode mode, QString* error = nullptr);
// A new card under the next free number, taken inside one transaction; card.number receives it.
bool AddWithNextNumber(PropertyCard& card, QString* error = nullptr);
// 1 when the first row holding this number was deleted, 0 otherwise (*error on a database
// error).
int DeletePropertyCard(int number, QString* error = nullptr);

// Issuing a card of the record. The message that stops before anything is written when the
// record has no number ("物业信息出现异常！错误:卡号为空值"); empty otherwise.
QString issueProblem(const PropertyCard& card);
// Whether the operator must first confirm "此信息已注销，是否继续发卡?".
bool issueNeedsConfirmation(const PropertyCard& card);
QString issueConfirmationText();
// The card's image from the settings of the card road.
CardImageBuilder propertyCardBuilder(const PropertyCard& card);
// The issue record of a card just written, by the operator logged in.
AfterCardWritten issueRecorder(const PropertyCard& card, const QString& operatorName);
// Appends the issue record of the card to CardRecord: today, now, number, name, department,
// 注销 "0" for a cancelled card and "1" otherwise, 次数限制 "无限制", 日期限制 the valid-until
// date or "无限制", no creation time, the operator; the issue list is told. Run only after the
// card was written.
bool RecordPropertyIssue(const PropertyCard& card, const QString& operatorName, QString* error = nullptr);
// MakePropertyCard without the window: the checks above (confirmed answers the question), the
// card road, the record after a good write.
CardRoadOutcome MakePropertyCard(const PropertyCard& card, const QString& operatorName, bool confirmed,
    bool changeKeys, const CardProgress& progress = {}, const QString& port = QString());

// The cancel card: cancelled holds the numbers of "已注销物业卡列表" in list order, active those of
// "物业卡列表". A number no card can have (numberProblem) and more than kCancelCardCapacity
// cancelled cards are refused before anything is written (a number left off the card would
// stay valid in the controllers).
QString cancelListProblem(const QVector<int>& cancelled);
CardImageBuilder cancelCardBuilder(const QVector<int>& cancelled);
// After the card was written: 注销状态 "1" for every row holding a cancelled number and "0" for
// every one holding an active number, in one transaction; progress reports 60, 80 and 100 as
// the lists are stored.
AfterCardWritten cancelledFlagsRecorder(
    const QVector<int>& cancelled, const QVector<int>& active, const CardProgress& progress = {});
// Saves the flags such bookkeeping carries, as above; false with *error.
bool saveCancelledFlags(const QJsonObject& data, const CardProgress& progress = {}, QString* error = nullptr);
// The cancelled and active card numbers as the register holds them now, in table order.
bool cancelLists(QVector<PropertyCard>& cancelled, QVector<PropertyCard>& active, QString* error = nullptr);

// The call-elevator passwords 物业密码1 to 物业密码10 of the config row.
using CallPasswords = std::array<std::optional<qint64>, kCallPasswords>; // no value: none
bool loadCallPasswords(CallPasswords& passwords, QString* error = nullptr);
// Empty when every password is none or 0 to 2147483647 (the card holds each as a signed 32-bit
// number); otherwise the message naming the first one that is not.
QString callPasswordProblem(const CallPasswords& passwords);
// Stores the ten passwords in one transaction; a refused password stores none.
bool saveCallPasswords(const CallPasswords& passwords, QString* error = nullptr);

} // namespace PropertyRegister
