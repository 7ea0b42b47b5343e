#pragma once
// Sorting a list on a click on a column head. Every list uses one of two comparers: a numeric
// one for its number column and a case-blind text one for the others. One direction flag
// serves every list: each sort follows it and then flips it.

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

#include <functional>
#include <vector>

class QTreeView;
class QTreeWidget;

namespace ListSort {

// Sorts the rows of the list by the column (0 the caption) with the direction of ascending,
// then flips ascending. Equal rows keep their order.
void sortByColumn(QTreeWidget* list, int column, bool numeric, bool& ascending);

// Shows in the view's header the sort just applied: the column and its direction (the
// direction the rows were sorted in, not the shared flag as flipped afterwards). The arrow
// goes once rows are replaced or added, when the list no longer shows that order.
void showSortIndicator(QTreeView* view, int column, bool ascending);

// How a column's cells compare: as integers (when either cell is not an integer the two compare
// as equal), by plain characters without regard to case, or in the locale's order without
// regard to case.
enum class Kind { Numbers, Characters, Texts };
// The rows 0..count-1 in the order of their cells (row order[i] goes to place i). The sort is
// stable, and each cell is read and prepared once, so that large lists sort quickly.
std::vector<int> sortedOrder(int count, const std::function<QString(int)>& cell, Kind kind, bool ascending);

// The items in that order.
template <typename T> QVector<T> inOrder(const QVector<T>& items, const std::vector<int>& order)
{
    QVector<T> sorted;
    sorted.reserve(int(order.size()));
    for (int from : order)
        sorted.append(items.at(from));
    return sorted;
}

// A list model that can put its rows into a new order with the selection and the current row
// staying on their rows.
class ReorderableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

protected:
    // Row order[i] becomes row i; reorder puts the model's own data into that order.
    void reorderRows(const std::vector<int>& order, const std::function<void()>& reorder);
};

} // namespace ListSort
