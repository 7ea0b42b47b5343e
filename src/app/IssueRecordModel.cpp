#include "app/IssueRecordModel.h"

#include <algorithm>

IssueRecordModel::IssueRecordModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_pages([this](int offset, int count, QVector<IssueRecord>& records, QString* error) {
        return IssueRecords::page(m_query, offset, count, records, error);
    })
{
}

int IssueRecordModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_fetched;
}

bool IssueRecordModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_more;
}

void IssueRecordModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    QString error;
    const int wanted = m_fetched + kFetchRows;
    const int found = countUpTo(wanted + 1, &error);
    m_more = found > wanted;
    const int rows = std::min(found, wanted);
    if (rows <= m_fetched)
        return;
    beginInsertRows(QModelIndex(), m_fetched, rows - 1);
    m_fetched = rows;
    endInsertRows();
}

int IssueRecordModel::countUpTo(int limit, QString* error) const
{
    int found = 0;
    if (IssueRecords::count(m_query, &found, error, limit))
        return found;
    m_more = false;
    if (m_pages.markFailed())
        emit readFailed(*error);
    return 0;
}

int IssueRecordModel::columnCount(const QModelIndex& parent) const
{
    static const int columns = int(IssueRecords::listHeads().size()); // asked for every row shown
    return parent.isValid() ? 0 : columns;
}

const IssueRecord* IssueRecordModel::recordAt(int row) const
{
    if (row < 0 || row >= m_fetched)
        return nullptr;
    QString error;
    const IssueRecord* record = m_pages.at(row, &error);
    if (!error.isEmpty())
        emit readFailed(error);
    return record;
}

QVariant IssueRecordModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_fetched)
        return QVariant();
    if (role == Qt::CheckStateRole && index.column() == 0)
        return isTicked(index.row()) ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole)
        return QVariant();
    const IssueRecord* record = recordAt(index.row());
    return record ? IssueRecords::cells(*record).value(index.column()) : QString();
}

bool IssueRecordModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    const IssueRecord* record = recordAt(index.row());
    if (!record)
        return false;
    const bool ticked = value.toInt() == Qt::Checked;
    // With every row ticked the set holds the exceptions.
    if (ticked != m_allTicked)
        m_ticks.insert(record->key);
    else
        m_ticks.remove(record->key);
    emit dataChanged(index, index, { Qt::CheckStateRole });
    return true;
}

Qt::ItemFlags IssueRecordModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant IssueRecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return IssueRecords::listHeads().value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool IssueRecordModel::recount(int shown, QString* error)
{
    beginResetModel();
    m_pages.clear();
    const int wanted = std::max(shown, kFetchRows);
    int found = 0;
    const bool counted = IssueRecords::count(m_query, &found, error, wanted + 1);
    m_more = counted && found > wanted;
    m_fetched = counted ? std::min(found, wanted) : 0;
    endResetModel();
    return counted;
}

bool IssueRecordModel::show(const IssueRecordQuery& query, QString* error)
{
    m_query = query;
    m_ticks.clear();
    m_allTicked = false;
    return recount(0, error);
}

bool IssueRecordModel::refresh(QString* error)
{
    // A record added to a list fetched to its end shows at once.
    return recount(m_more ? m_fetched : m_fetched + 1, error);
}

void IssueRecordModel::tickAll(bool ticked)
{
    m_allTicked = ticked;
    m_ticks.clear();
    if (m_fetched > 0)
        emit dataChanged(index(0, 0), index(m_fetched - 1, 0), { Qt::CheckStateRole });
}

bool IssueRecordModel::isTicked(int row) const
{
    const IssueRecord* record = recordAt(row);
    return record && m_ticks.contains(record->key) != m_allTicked;
}

bool IssueRecordModel::tickedKeys(QVector<qint64>& keys, QString* error) const
{
    if (!m_allTicked) {
        keys = QVector<qint64>(m_ticks.cbegin(), m_ticks.cend());
        return true;
    }
    QVector<qint64> shown;
    if (!IssueRecords::keys(m_query, shown, error))
        return false;
    keys.clear();
    for (qint64 key : shown)
        if (!m_ticks.contains(key))
            keys.append(key);
    return true;
}

bool IssueRecordModel::sortByColumn(int column, bool ascending, QString* error)
{
    m_query.orderColumn = column;
    m_query.ascending = ascending;
    return recount(0, error);
}
