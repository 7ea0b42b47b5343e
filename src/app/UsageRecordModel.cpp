#include "app/UsageRecordModel.h"

#include "app/ListSort.h"

#include <algorithm>
#include <numeric>

UsageRecordModel::UsageRecordModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

QStringList UsageRecordModel::headers()
{
    return recordListHeaders();
}

void UsageRecordModel::appendRecords(const QVector<UsageRecord>& records)
{
    if (records.isEmpty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + int(records.size()) - 1);
    for (const UsageRecord& record : records)
        m_rows.append(recordListCells(record, int(m_rows.size()) + 1));
    endInsertRows();
}

void UsageRecordModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int UsageRecordModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int UsageRecordModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UsageRecordModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    return m_rows.at(index.row()).value(index.column());
}

QVariant UsageRecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return headers().value(section);
}

void UsageRecordModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    const auto compare = column == Number ? ListSort::compareNumbers : ListSort::compareTexts;
    const bool up = order == Qt::AscendingOrder;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QVector<int> ranks(m_rows.size());
    std::iota(ranks.begin(), ranks.end(), 0);
    std::stable_sort(ranks.begin(), ranks.end(), [&](int a, int b) {
        const int c = compare(m_rows.at(a).value(column), m_rows.at(b).value(column));
        return up ? c < 0 : c > 0;
    });
    QVector<QStringList> sorted;
    sorted.reserve(m_rows.size());
    QVector<int> newRow(m_rows.size());
    for (int i = 0; i < ranks.size(); ++i) {
        sorted.append(m_rows.at(ranks.at(i)));
        newRow[ranks.at(i)] = i;
    }
    m_rows = sorted;
    // The selection follows its row.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& index : before)
        after << this->index(newRow.value(index.row()), index.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
