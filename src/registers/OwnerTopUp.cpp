/*
 * Keeps an owner's top-up counter in PayDayTimes and sends the owner's validity to each of the
 * owner's elevators. saveWithTopUp runs checkSave without writing, then loadTopUpCounter, then
 * pushOwnerTopUp, which advances owner.topUpCounter once per elevator, and finally SaveOwner with
 * Store to write the last value sent.
 */
#include "registers/OwnerTopUp.h"

#include "db/Database.h"
#include "db/TextColumns.h"
#include "registers/RemoteControl.h"

#include <QSqlError>
#include <QSqlQuery>

namespace OwnerTopUp {

namespace {

    const QString kTable = QStringLiteral("UserIcinfo");
    const QString kCounterColumn = QStringLiteral("PayDayTimes");
    const QString kNumberColumn = QStringLiteral("卡号");

} // namespace

int advancedCounter(const std::optional<int>& counter)
{
    // No counter gives 0; otherwise the low byte plus one, wrapping: 254 gives 255, 255 gives 0,
    // 300 gives 45.
    if (!counter)
        return 0;
    // Taken as a byte, as the controllers keep it.
    return ((*counter & 0xFF) + 1) & 0xFF;
}

Result pushOwnerTopUp(Owner& owner, const QString& community, LanBusLink& link)
{
    Result result;
    quint16 communityNumber = 0;
    if (!RemoteControl::communityNumber(community, &communityNumber, &result.error))
        return result;
    const int card = owner.number;
    // Checked before any elevator is sent, so this refusal leaves owner.topUpCounter as it was.
    if (card < 0 || card > 0xFFFF) {
        result.error = QStringLiteral("业主编号“%1”不是0到65535之间的整数，无法更新电梯!").arg(owner.number);
        return result;
    }
    std::optional<QDate> validUntil;
    if (owner.limits.validUntil.isValid())
        validUntil = owner.limits.validUntil;

    for (const OwnerElevator& slot : owner.elevators) {
        if (slot.name.isEmpty() && !slot.number)
            continue;
        // The counter advances once per elevator, answered or not.
        owner.topUpCounter = advancedCounter(owner.topUpCounter);
        ElevatorResult pushed;
        pushed.elevatorName = slot.name.isEmpty() ? Db::Text::of(slot.number) : slot.name;
        // With 254 stored and two elevators, the sends carry 255 then 0, and 0 is what SaveOwner
        // stores.
        pushed.counter = *owner.topUpCounter;
        const int elevator = slot.number.value_or(-1);
        // A number outside 0 to 255 does not fit the frame: the counter still advances, nothing is
        // sent and the slot reports 无返回数据！.
        if (elevator >= 0 && elevator <= 255) {
            const LanFrame::Reply reply = link.exchange(LanFrame::ownerUpdate(
                communityNumber, quint8(elevator), quint16(card), quint8(pushed.counter), validUntil));
            pushed.updated = reply.acceptedBy(elevator);
        }
        pushed.message = pushed.elevatorName
            + (pushed.updated ? QStringLiteral("已更新！") : QStringLiteral("无返回数据！"));
        result.elevators.append(pushed);
    }
    return result;
}

TopUpSave saveWithTopUp(
    Owner& owner, OwnerRegister::SaveMode mode, const QString& community, LanBusLink& link)
{
    TopUpSave saved;
    saved.result = OwnerRegister::checkSave(owner, mode, &saved.error);
    if (saved.result != OwnerRegister::SaveResult::Saved)
        return saved;
    // Read after the check and before the push, so counting resumes from the stored row, not from
    // what the dialog held.
    if (!loadTopUpCounter(owner, &saved.error)) {
        saved.result = OwnerRegister::SaveResult::DatabaseError;
        return saved;
    }
    const Result pushed = pushOwnerTopUp(owner, community, link);
    if (!pushed.error.isEmpty()) {
        saved.result = OwnerRegister::SaveResult::Refused;
        saved.error = pushed.error;
        return saved;
    }
    saved.elevators = pushed.elevators;
    // The controllers have already been told; a failing save still returns their answers in
    // saved.elevators.
    saved.result = OwnerRegister::SaveOwner(owner, mode, &saved.error, OwnerRegister::TopUpCounter::Store);
    return saved;
}

bool loadTopUpCounter(Owner& owner, QString* error)
{
    QSqlQuery q(Db::connection());
    q.setForwardOnly(true);
    // Matched on the trimmed 卡号; when rows share it, the one with the lowest rid gives the
    // counter.
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE trim(%3) = ? ORDER BY rid LIMIT 1")
                  .arg(Db::quoted(kCounterColumn), Db::quoted(kTable), Db::quoted(kNumberColumn)));
    q.addBindValue(Db::Text::of(owner.number));
    if (!q.exec()) {
        if (error)
            *error = QStringLiteral("读取充值次数失败：") + Db::errorText(q.lastError());
        return false;
    }
    // A counter that does not read starts again, as a missing one does.
    owner.topUpCounter.reset();
    if (q.next() && !Db::Text::read(q.value(0).toString(), owner.topUpCounter))
        owner.topUpCounter.reset();
    return true;
}

bool storeTopUpCounter(const Owner& owner, QString* error)
{
    QSqlQuery q(Db::connection());
    // Every row with that trimmed 卡号 is updated, and a number with no row still returns true.
    q.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE trim(%3) = ?")
                  .arg(Db::quoted(kTable), Db::quoted(kCounterColumn), Db::quoted(kNumberColumn)));
    q.addBindValue(Db::Text::of(owner.topUpCounter));
    q.addBindValue(Db::Text::of(owner.number));
    if (q.exec())
        return true;
    if (error)
        *error = QStringLiteral("保存充值次数失败：") + Db::errorText(q.lastError());
    return false;
}

} // namespace OwnerTopUp
