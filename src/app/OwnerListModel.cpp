#include "app/OwnerListModel.h"

#include <QCollator>

#include <algorithm>
#include <numeric>
#include <vector>

OwnerListModel::OwnerListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int OwnerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int OwnerListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(OwnerRegister::ColumnCount);
}

QVariant OwnerListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= m_rows.size())
        return QVariant();
    return m_rows.at(index.row()).at(size_t(index.column()));
}

QVariant OwnerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return OwnerRegister::listHeaders().value(section);
}

void OwnerListModel::setRows(QVector<OwnerRegister::ListRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int OwnerListModel::appendRow(const OwnerRegister::ListRow& row)
{
    const int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_rows.append(row);
    endInsertRows();
    return at;
}

void OwnerListModel::setRow(int row, const OwnerRegister::ListRow& cells)
{
    m_rows[row] = cells;
    emit dataChanged(index(row, 0), index(row, OwnerRegister::ColumnCount - 1));
}

void OwnerListModel::removeOwnerRow(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void OwnerListModel::sortRows(int column, bool ascending)
{
    const int n = int(m_rows.size());
    const size_t count = size_t(n);
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    const auto direction = [ascending](int c) { return ascending ? c < 0 : c > 0; };
    if (column == OwnerRegister::NumberColumn) {
        std::vector<qlonglong> values(count);
        std::vector<bool> numeric(count);
        for (int i = 0; i < n; ++i) {
            bool ok = false;
            values[size_t(i)] = m_rows.at(i)[size_t(column)].trimmed().toLongLong(&ok);
            numeric[size_t(i)] = ok;
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            if (!numeric[size_t(a)] || !numeric[size_t(b)])
                return false;
            const qlonglong x = values[size_t(a)], y = values[size_t(b)];
            return direction(x < y ? -1 : (x > y ? 1 : 0));
        });
    } else {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(count);
        for (int i = 0; i < n; ++i)
            keys.push_back(collator.sortKey(m_rows.at(i)[size_t(column)]));
        std::stable_sort(order.begin(), order.end(),
            [&](int a, int b) { return direction(keys[size_t(a)].compare(keys[size_t(b)])); });
    }

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newPlace(count);
    QVector<OwnerRegister::ListRow> sorted;
    sorted.reserve(n);
    for (int i = 0; i < n; ++i) {
        newPlace[size_t(order[size_t(i)])] = i;
        sorted.append(m_rows.at(order[size_t(i)]));
    }
    m_rows = std::move(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& i : before)
        after << index(newPlace[size_t(i.row())], i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
