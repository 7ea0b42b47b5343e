#pragma once
// The floor check list of the owner floor dialogs: one entry per floor of the elevator's
// display list ("1层", ..., "-1层"), with the box "全选" that ticks or clears them all.

#include "cards/FloorTable.h"

class QCheckBox;
class QListWidget;

namespace FloorChecks {

// Refills the list with the entries of the table, the given entries checked.
void fill(QListWidget* list, const FloorTable& table, const QList<int>& checked = {});
// The checked entries, in list order.
QList<int> checked(const QListWidget* list);
// Ticks or clears every entry as the box says.
void connectSelectAll(QCheckBox* selectAll, QListWidget* list);

} // namespace FloorChecks
