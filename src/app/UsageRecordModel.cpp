#include "app/UsageRecordModel.h"

UsageRecordModel::UsageRecordModel(QObject* parent)
    : ReorderableModel(parent)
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
    const std::vector<int> rows = ListSort::sortedOrder(
        int(m_rows.size()), [this, column](int row) { return m_rows.at(row).value(column); },
        column == Number ? ListSort::Kind::Numbers : ListSort::Kind::Texts, order == Qt::AscendingOrder);
    reorderRows(rows, [&] { m_rows = ListSort::inOrder(m_rows, rows); });
}
