#pragma once
// The owner sheet: the columns an owner import reads and an owner export writes, one owner a row,
// and the one place where an owner's fields become cell texts and cell texts become fields.
//
// Columns: 卡号, 姓名, 住址, 电话, 有效日期 ("yyyy-MM-dd", empty: no limit), 有效次数 (empty: no
// limit), 星期 ("一 二 三 四 五"), 起始时间, 截止时间 (a time window when either is filled), 乘梯密码,
// 备注, and for each elevator slot i the columns 电梯i (the elevator's number or name), 楼层i (floor
// names separated by spaces, commas or "、", as "1 16 -1") and 门牌号i.

#include "cards/Records.h"

#include <QHash>
#include <QStringList>
#include <QVector>

namespace OwnerSheet {

// The heads of the columns, the elevator columns of slots 1 to slotCount (1 to 8).
QStringList heads(int slotCount = 8);
// The column a sheet's header names: its head when the header is a head or a common variant of
// one ("编号", "业主姓名", "手机号", "电梯" for 电梯1, "楼层2"), empty when it names none. Blanks,
// a "*" and a note in brackets ("有效日期(年-月-日)") are passed over.
QString headOf(const QString& header);

// The cells of an owner under heads(slotCount), in that order.
QStringList cells(const Owner& owner, int slotCount = 8);
// The highest elevator slot the owner uses, 0 for none.
int slotsUsed(const Owner& owner);

// The elevators an import looks slots up in, by number and by name.
class Elevators {
public:
    // Every elevator of the register; empty with *error on a database error.
    static Elevators load(QString* error = nullptr);
    // The elevator a 电梯 cell names: its number ("07" is 7), else its name; nullptr for none.
    const Elevator* find(const QString& cell) const;

private:
    QVector<Elevator> m_elevators;
    QHash<int, int> m_byNumber;
    QHash<QString, int> m_byName;
};

// The owner of a row's cells (by head; a head the row lacks is an empty cell). An empty 卡号 gives
// number 0, none yet. False at the first cell that is no value of its column, with *head naming it and *error
// the message; what the register decides (ranges, floors needed) is left to the register.
bool ownerFrom(const QHash<QString, QString>& cells, const Elevators& elevators, Owner* owner, QString* head,
    QString* error);

} // namespace OwnerSheet
