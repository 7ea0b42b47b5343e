#pragma once
// The floor check lists: one entry per floor of the elevator's display list ("1层", ...,
// "-1层"), with the box "全选" that ticks or clears them all. The owner floor dialogs build theirs
// here; the floor control and remote tabs bind their own box and list.

#include "cards/FloorTable.h"

class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QString;
class QWidget;

namespace FloorChecks {

// Refills the list with the entries of the table, the given entries checked.
void fill(QListWidget* list, const FloorTable& table, const QList<int>& checked = {});
// The checked entries, in list order.
QList<int> checked(const QListWidget* list);
// Ticks or clears every entry as the box says; the box in turn shows whether every entry of
// the list is ticked, whenever the list changes (an empty list: unticked).
void connectSelectAll(QCheckBox* selectAll, QListWidget* list);

// The controls both owner floor dialogs show: the check list "lc" with its box "全选", the room
// number edit (digits, at most five) and the row under the list holding the box, the edit and
// the buttons "spSkinButton1" (the dialog's own caption) and "spSkinButton2" "取消".
struct Picker {
    QListWidget* floors;
    QCheckBox* selectAll;
    QLineEdit* room;
    QPushButton* accept;
    QPushButton* cancel;
    QHBoxLayout* row;
};
Picker picker(QWidget* dialog, const QString& acceptCaption);

} // namespace FloorChecks
