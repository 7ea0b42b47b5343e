#pragma once
// Sorting a list on a click on a column head. Every list uses one of two comparers: a numeric
// one for its number column and a case-blind text one for the others. One direction flag
// serves every list: each sort follows it and then flips it.

#include <QString>

class QTreeWidget;

namespace ListSort {

// Cells read as integers; when either is not an integer they compare as equal.
int compareNumbers(const QString& a, const QString& b);
// The locale's order, without regard to case.
int compareTexts(const QString& a, const QString& b);

// Sorts the rows of the list by the column (0 the caption) with the direction of ascending,
// then flips ascending. Equal rows keep their order.
void sortByColumn(QTreeWidget* list, int column, bool numeric, bool& ascending);

} // namespace ListSort
