#pragma once
// The owner top-up push: when an owner is saved with automatic top-up on, each of the owner's
// elevators is sent the owner's new validity with the next value of the owner's update
// counter (PayDayTimes). The counter advances once per elevator, 255 wrapping to 0; an
// owner without a counter starts at 0.
//
// The owner dialog's save runs saveWithTopUp: the save is checked, the controllers are told,
// and SaveOwner then writes the counter with storeTopUpCounter in the transaction that writes
// the owner's row. The push comes first so that no database transaction stays open while the
// controllers are waited for.

#include "cards/Records.h"
#include "lanbus/LanBusLink.h"
#include "registers/OwnerRegister.h"

#include <QVector>

namespace OwnerTopUp {

struct ElevatorResult {
    QString elevatorName;
    int counter = 0; // the counter value this elevator was sent
    bool updated = false; // the controller answered with its number
    QString message; // name + "已更新！" or name + "无返回数据！"
};

struct Result {
    QString error; // set when nothing could be sent; the counter is then unchanged
    QVector<ElevatorResult> elevators; // one per elevator of the owner, in slot order
};

// The counter after one advance: none gives 0, 255 gives 0.
int advancedCounter(const std::optional<int>& counter);

// Pushes the owner's card number and valid-until date (FB FB FB without a date limit) to every
// elevator of the owner and leaves the last counter sent in owner.topUpCounter. The community
// number is the 小区号 text. Refuses, sending nothing, when the community number, the owner's
// number (0-65535) or the valid-until date cannot be carried.
Result pushOwnerTopUp(Owner& owner, const QString& community, LanBusLink& link = LanBusLink::shared());

struct TopUpSave {
    OwnerRegister::SaveResult result = OwnerRegister::SaveResult::Saved;
    QString error; // the refusal or the database error
    QVector<ElevatorResult> elevators; // what each elevator answered, when the push was sent
};

// Saves the owner with the push: checks the save without writing, so that the controllers are
// only told about an owner that will be saved; reads the stored counter; pushes; then saves the
// owner with the last counter sent in one transaction. A push that cannot be sent is Refused
// with its text, and nothing is saved.
TopUpSave saveWithTopUp(Owner& owner, OwnerRegister::SaveMode mode, const QString& community,
    LanBusLink& link = LanBusLink::shared());

// Reads the owner's stored counter (PayDayTimes of the row with its 卡号) into
// owner.topUpCounter: empty when there is no such row. False with *error on a database error.
bool loadTopUpCounter(Owner& owner, QString* error = nullptr);

// Writes owner.topUpCounter into the owner's row (PayDayTimes of the row with its 卡号). Meant
// to run inside the transaction that saves the owner, after the row is written. Returns false
// with *error on a database error.
bool storeTopUpCounter(const Owner& owner, QString* error = nullptr);

} // namespace OwnerTopUp
