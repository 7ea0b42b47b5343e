#include "registers/StorageAddresses.h"

#include "cards/HexText.h"
#include "db/Database.h"
#include "db/TextColumns.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

constexpr int kAttempts = 30;
constexpr int kPauseStepMs = 5; // the pause grows by this much with every attempt

// Errors that another workstation causes and that pass: the file or row is locked a moment, or
// the unique index refused an address it took meanwhile (SQLite: busy, stale snapshot, locked, constraint;
// PostgreSQL: unique violation, serialization failure, deadlock).
bool passing(const QString& nativeCode)
{
    static const QStringList codes = { QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("19"),
        QStringLiteral("2067"), QStringLiteral("517"), QStringLiteral("23505"), QStringLiteral("40001"),
        QStringLiteral("40P01") };
    return codes.contains(nativeCode);
}
const QString kNoController = QStringLiteral("FFFF");

// Why one attempt failed: another workstation was in the way, which passes; or the database
// failed, or a controller's list is full, which no retry mends.
enum class Failure { None, Passing, Database, Full };

struct Attempt {
    QSqlDatabase db;
    QString error;
    Failure failure = Failure::None;

    bool refused(const QSqlError& e)
    {
        error = Db::errorText(e);
        failure = passing(e.nativeErrorCode()) ? Failure::Passing : Failure::Database;
        return false;
    }
    bool refused(const QSqlQuery& q) { return refused(q.lastError()); }
    bool prepare(QSqlQuery& q, const QString& sql) { return q.prepare(sql) || refused(q); }
    bool run(QSqlQuery& q) { return q.exec() || refused(q); }
};

// The address of uid's row for the controller, the row handed to owner; empty when the card
// has no row there yet.
bool existingAddress(
    Attempt& a, const QString& controller, const QString& uid, const QString& owner, QString& address)
{
    QSqlQuery q(a.db);
    if (!a.prepare(q,
            QStringLiteral("SELECT rid, \"存储地址\", \"用户ID\" FROM \"用户发卡\" WHERE \"控制器号\" = ? "
                           "AND \"卡ID\" = ? "
                           "ORDER BY rid LIMIT 1")))
        return false;
    q.addBindValue(controller);
    q.addBindValue(uid);
    if (!a.run(q))
        return false;
    address.clear();
    if (!q.next())
        return true;
    const QVariant rid = q.value(0);
    address = q.value(1).toString();
    if (q.value(2).toString() == owner)
        return true; // the owner's own card written again: nothing to change
    QSqlQuery update(a.db);
    if (!a.prepare(update, QStringLiteral("UPDATE \"用户发卡\" SET \"用户ID\" = ? WHERE rid = ?")))
        return false;
    update.addBindValue(owner);
    update.addBindValue(rid);
    return a.run(update);
}

// The controller's row count + 1 while that address is free, else the next free one after it.
bool freeAddress(Attempt& a, const QString& controller, QString& address)
{
    QSqlQuery q(a.db);
    q.setForwardOnly(true);
    if (!a.prepare(q, QStringLiteral("SELECT \"存储地址\" FROM \"用户发卡\" WHERE \"控制器号\" = ?")))
        return false;
    q.addBindValue(controller);
    if (!a.run(q))
        return false;
    QSet<QString> taken;
    int rows = 0;
    while (q.next()) {
        taken.insert(q.value(0).toString().toUpper());
        ++rows;
    }
    int n = rows % StorageAddresses::kLastAddress + 1;
    for (int tried = 0; tried < StorageAddresses::kLastAddress; ++tried) {
        address = StorageAddresses::addressText(n);
        if (!taken.contains(address))
            return true;
        n = n % StorageAddresses::kLastAddress + 1;
    }
    a.error = QStringLiteral("电梯%1的存储地址已用完").arg(controller);
    a.failure = Failure::Full;
    return false;
}

bool appendRow(
    Attempt& a, const QString& controller, const QString& uid, const QString& owner, const QString& address)
{
    QSqlQuery q(a.db);
    if (!a.prepare(q,
            QStringLiteral("INSERT INTO \"用户发卡\" (\"控制器号\", \"卡ID\", \"存储地址\", \"用户ID\") "
                           "VALUES (?, ?, ?, ?)")))
        return false;
    q.addBindValue(controller);
    q.addBindValue(uid);
    q.addBindValue(address);
    q.addBindValue(owner);
    return a.run(q);
}

bool assignOnce(Attempt& a, const std::array<std::optional<int>, 8>& elevators, const QString& uid,
    const QString& owner, std::array<QString, 8>& addresses)
{
    for (int s = 0; s < 8; ++s) {
        if (!elevators[s]) {
            addresses[s] = kNoController;
            continue;
        }
        const QString controller = Db::Text::of(*elevators[s]);
        QString address;
        if (!existingAddress(a, controller, uid, owner, address))
            return false;
        if (address.isEmpty()
            && !(freeAddress(a, controller, address) && appendRow(a, controller, uid, owner, address)))
            return false;
        addresses[s] = address;
    }
    return true;
}

} // namespace

QString StorageAddresses::addressText(int n)
{
    return ByteToHex(n % 256) + ByteToHex(n / 256);
}

QString StorageAddresses::uidText(const std::array<quint8, 4>& uid)
{
    QString text;
    for (quint8 byte : uid)
        text += ByteToHex(byte);
    return text;
}

bool StorageAddresses::assign(const std::array<std::optional<int>, 8>& elevators, const QString& uid,
    const QString& owner, std::array<QString, 8>& addresses, QString* error, QSqlDatabase db)
{
    Attempt a;
    a.db = db.isValid() ? db : Db::connection();
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        a.failure = Failure::None;
        std::array<QString, 8> found;
        if (!a.db.transaction()) {
            a.refused(a.db.lastError());
        } else if (assignOnce(a, elevators, uid, owner, found)
            && (a.db.commit() || a.refused(a.db.lastError()))) {
            addresses = found;
            return true;
        } else {
            a.db.rollback();
        }
        if (a.failure != Failure::Passing)
            break;
        // Another workstation took the address or holds the file: give it a moment, then take
        // the next free one.
        QThread::msleep(static_cast<unsigned long>(kPauseStepMs * attempt));
    }
    if (error)
        *error = QStringLiteral("分配存储地址失败：") + a.error;
    return false;
}
