#pragma once
// How the registers' records are kept in their rows: every column with its field and its text.

#include "db/TextColumns.h"

namespace Db {

// Every column of an owner's row: those a save writes (the owner's own, the limits, the eight
// slots, and the limit type derived from the limits) and those a load reads (注销 and
// PayDayTimes among them, which a save leaves as they are).
const std::vector<TextColumn<Owner>>& ownerColumns();
// The columns an owner list row shows, in the list's order.
const std::vector<TextColumn<Owner>>& ownerListColumns();
// The columns of an elevator's row of controlinfo that the elevator record holds.
const std::vector<TextColumn<Elevator>>& elevatorColumns();
// The columns of a property card's row of wuyecard.
const std::vector<TextColumn<PropertyCard>>& propertyCardColumns();
// The columns of a ride's row of RideRecord. The first four (时间, 控制器号, 操作, 用户编号) tell
// one ride from another: they are rideKeyColumns().
const std::vector<TextColumn<Ride>>& rideColumns();
const std::vector<TextColumn<Ride>>& rideKeyColumns();

} // namespace Db
