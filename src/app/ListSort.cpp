#include "app/ListSort.h"

#include <QCollator>
#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace ListSort {

int compareNumbers(const QString& a, const QString& b)
{
    bool okA = false;
    bool okB = false;
    const qlonglong x = a.trimmed().toLongLong(&okA);
    const qlonglong y = b.trimmed().toLongLong(&okB);
    if (!okA || !okB)
        return 0;
    return x < y ? -1 : (x > y ? 1 : 0);
}

int compareTexts(const QString& a, const QString& b)
{
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a, b);
}

void sortByColumn(QTreeWidget* list, int column, bool numeric, bool& ascending)
{
    const bool up = ascending;
    ascending = !ascending;
    QTreeWidgetItem* current = list->currentItem();
    std::vector<QTreeWidgetItem*> rows;
    while (list->topLevelItemCount() > 0)
        rows.push_back(list->takeTopLevelItem(0));
    const auto compare = numeric ? compareNumbers : compareTexts;
    // A stable sort keeps rows whose cells compare as equal in the order they had.
    std::stable_sort(rows.begin(), rows.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        const int c = compare(a->text(column), b->text(column));
        return up ? c < 0 : c > 0;
    });
    for (QTreeWidgetItem* row : rows)
        list->addTopLevelItem(row);
    if (current)
        list->setCurrentItem(current);
    list->header()->setSortIndicatorShown(true);
    list->header()->setSortIndicator(column, up ? Qt::AscendingOrder : Qt::DescendingOrder);
}

} // namespace ListSort
