#include "registers/CardLookups.h"

#include "db/Database.h"
#include "registers/ElevatorRegister.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The first row of table whose column equals value; false when there is none, and false with
// *error when the query fails.
bool selectRow(
    const QString& table, const QString& column, const QString& value, QSqlRecord* row, QString* error)
{
    QSqlQuery q(Db::connection());
    q.setForwardOnly(true);
    const bool ok = q.prepare(QStringLiteral("SELECT * FROM ") + Db::quoted(table) + QStringLiteral(" WHERE ")
        + Db::quoted(column) + QStringLiteral(" = ? LIMIT 1"));
    if (ok)
        q.addBindValue(value);
    if (!ok || !q.exec()) {
        if (error)
            *error = QStringLiteral("数据库操作失败：") + Db::errorText(q.lastError());
        return false;
    }
    if (!q.next())
        return false;
    *row = q.record();
    return true;
}

// A column's text; empty when the row has no such column (a file not yet upgraded) or it is
// NULL.
QString text(const QSqlRecord& row, const QString& column)
{
    const int i = row.indexOf(column);
    return i < 0 ? QString() : row.value(i).toString();
}

} // namespace

bool CardLookups::findOwner(const QString& cardNo, ReadOwnerRow* row, QString* error)
{
    QSqlRecord r;
    if (!selectRow(QStringLiteral("UserIcinfo"), QStringLiteral("卡号"), cardNo, &r, error))
        return false;
    row->name = text(r, QStringLiteral("姓名"));
    row->phone = text(r, QStringLiteral("电话"));
    row->address = text(r, QStringLiteral("住址"));
    row->createdDate = text(r, QStringLiteral("创建日期"));
    row->createdTime = text(r, QStringLiteral("创建时间"));
    row->active = text(r, QStringLiteral("注销"));
    return true;
}

bool CardLookups::findElevator(int number, Elevator* row, QString* error)
{
    *row = Elevator();
    return ElevatorRegister::LoadElevator(number, *row, error);
}

ReadLookups CardLookups::readLookups(QStringList* errors)
{
    auto note = [errors](const QString& error) {
        if (errors && !error.isEmpty())
            *errors << error;
    };
    ReadLookups lookups;
    lookups.owner = [note](const QString& cardNo, ReadOwnerRow* row) {
        QString error;
        const bool found = findOwner(cardNo, row, &error);
        note(error);
        return found;
    };
    lookups.elevator = [note](int number, Elevator* row) {
        QString error;
        const bool found = findElevator(number, row, &error);
        note(error);
        return found;
    };
    return lookups;
}
