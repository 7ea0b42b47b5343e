#pragma once
// The place of each owner card in each controller's card list: one row of 用户发卡 per
// (controller, card UID) with the card's storage address in that controller. An address is
// handed out once per controller: it is taken inside one transaction, the unique index on
// (控制器号, 存储地址) refuses a second taker, and the loser takes the next free one.

#include <QSqlDatabase>
#include <QString>

#include <optional>

#include <array>

namespace StorageAddresses {

// The highest address number: FFFF marks a slot without a controller.
constexpr int kLastAddress = 0xFFFE;

// Address number n as 用户发卡 and the card keep it: four hex digits, low byte first (1 gives
// "0100", 258 gives "0201").
QString addressText(int n);

// The UID text of a card: its four bytes as upper-case hex digits in the order received.
QString uidText(const std::array<quint8, 4>& uid);

// For each of the eight slots of an owner (elevators[s] the number of the slot's elevator, none
// for a slot without one) the storage address of the card uid: "FFFF" for a slot without one; the
// address of the card's row for that controller, which then belongs to owner; otherwise a new
// row with the controller's row count + 1, or the next free address when that one is taken.
// All eight land in one transaction, retried when another workstation took an address
// meanwhile. Returns false with *error (addresses unchanged) on a database error or when a
// controller has no free address left. db: the connection to use (the program's by default).
bool assign(const std::array<std::optional<int>, 8>& elevators, const QString& uid, const QString& owner,
    std::array<QString, 8>& addresses, QString* error = nullptr, QSqlDatabase db = QSqlDatabase());

} // namespace StorageAddresses
