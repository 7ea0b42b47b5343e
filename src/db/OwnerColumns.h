#pragma once
// How an owner is kept in its row of UserIcinfo: every column with its field and its text.

#include "db/TextColumns.h"

namespace Db {

// Every column of an owner's row: those a save writes (the owner's own, the limits, the eight
// slots, and the limit type derived from the limits) and those a load reads (注销 and
// PayDayTimes among them, which a save leaves as they are).
const std::vector<TextColumn<Owner>>& ownerColumns();
// The columns an owner list row shows, in the list's order.
const std::vector<TextColumn<Owner>>& ownerListColumns();

} // namespace Db
