#include "app/RideListModel.h"

#include <algorithm>

RideListModel::RideListModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_pages([this](int offset, int count, QVector<Ride>& rides, QString* error) {
        return RideHistory::page(m_filter, m_orderBy, m_ascending, offset, count, rides, error);
    })
{
}

bool RideListModel::show(
    const RideFilter& filter, RideHistory::Column orderBy, bool ascending, QString* error)
{
    beginResetModel();
    m_filter = filter;
    m_orderBy = orderBy;
    m_ascending = ascending;
    m_pages.clear();
    m_count = 0;
    const bool counted = RideHistory::count(filter, &m_count, error);
    if (!counted)
        m_count = 0;
    m_fetched = std::min(m_count, kFetchRows);
    endResetModel();
    return counted;
}

const Ride* RideListModel::ride(int row) const
{
    if (row < 0 || row >= m_count)
        return nullptr;
    QString error;
    const Ride* found = m_pages.at(row, &error);
    if (!error.isEmpty())
        emit readFailed(error);
    return found;
}

int RideListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_fetched;
}

bool RideListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_fetched < m_count;
}

void RideListModel::fetchMore(const QModelIndex& parent)
{
    const int rows = std::min(m_count, m_fetched + kFetchRows);
    if (parent.isValid() || rows <= m_fetched)
        return;
    beginInsertRows(QModelIndex(), m_fetched, rows - 1);
    m_fetched = rows;
    endInsertRows();
}

int RideListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(RideHistory::ColumnCount);
}

QVariant RideListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    const Ride* found = ride(index.row());
    return found ? RideHistory::cell(*found, RideHistory::Column(index.column())) : QVariant();
}

QVariant RideListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return RideHistory::listHeads().value(section);
}
