#include "app/ListSort.h"

#include <QCollator>
#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>
#include <numeric>
#include <vector>

namespace ListSort {

void sortByColumn(QTreeWidget* list, int column, bool numeric, bool& ascending)
{
    const bool up = ascending;
    ascending = !ascending;
    QTreeWidgetItem* current = list->currentItem();
    QVector<QTreeWidgetItem*> rows;
    while (list->topLevelItemCount() > 0)
        rows.append(list->takeTopLevelItem(0));
    const std::vector<int> order = sortedOrder(
        int(rows.size()), [&](int row) { return rows.at(row)->text(column); },
        numeric ? Kind::Numbers : Kind::Texts, up);
    for (QTreeWidgetItem* row : inOrder(rows, order))
        list->addTopLevelItem(row);
    if (current)
        list->setCurrentItem(current);
    showSortIndicator(list, column, up);
}

void showSortIndicator(QTreeView* view, int column, bool ascending)
{
    QHeaderView* header = view->header();
    static const char kFollowsRows[] = "sortIndicatorFollowsRows";
    if (!header->property(kFollowsRows).toBool()) {
        header->setProperty(kFollowsRows, true);
        const auto hide = [header] { header->setSortIndicatorShown(false); };
        QObject::connect(view->model(), &QAbstractItemModel::modelReset, header, hide);
        QObject::connect(view->model(), &QAbstractItemModel::rowsInserted, header, hide);
    }
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

std::vector<int> sortedOrder(int count, const std::function<QString(int)>& cell, Kind kind, bool ascending)
{
    const size_t n = size_t(std::max(count, 0));
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    const auto inDirection = [ascending](int c) { return ascending ? c < 0 : c > 0; };
    if (kind == Kind::Numbers) {
        // A cell that is not an integer compares as equal to every other cell.
        std::vector<qlonglong> values(n);
        std::vector<char> numeric(n);
        for (size_t i = 0; i < n; ++i) {
            bool ok = false;
            values[i] = cell(int(i)).trimmed().toLongLong(&ok);
            numeric[i] = ok;
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            if (!numeric[size_t(a)] || !numeric[size_t(b)])
                return false;
            const qlonglong x = values[size_t(a)], y = values[size_t(b)];
            return inDirection(x < y ? -1 : (x > y ? 1 : 0));
        });
    } else if (kind == Kind::Characters) {
        std::vector<QString> cells(n);
        for (size_t i = 0; i < n; ++i)
            cells[i] = cell(int(i));
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return inDirection(QString::compare(cells[size_t(a)], cells[size_t(b)], Qt::CaseInsensitive));
        });
    } else {
        // One collation key per row: comparing keys is much cheaper than collating each pair.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(n);
        for (size_t i = 0; i < n; ++i)
            keys.push_back(collator.sortKey(cell(int(i))));
        std::stable_sort(order.begin(), order.end(),
            [&](int a, int b) { return inDirection(keys[size_t(a)].compare(keys[size_t(b)])); });
    }
    return order;
}

void ReorderableModel::reorderRows(const std::vector<int>& order, const std::function<void()>& reorder)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRow(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        newRow[size_t(order[i])] = int(i);
    reorder();
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& old : before) {
        const size_t row = size_t(old.row());
        after << (row < newRow.size() ? index(newRow[row], old.column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace ListSort
