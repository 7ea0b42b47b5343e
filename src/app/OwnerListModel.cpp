/*
 * Implements the paged owner list. m_rows holds the keys in list order and reads a row's cells
 * when they are asked for; m_total counts the rows whether their keys are read or not, and
 * m_fetched counts the rows the view knows of. For the whole register, keys are read in chunks
 * after m_lastKey while m_moreKeys holds, and fetchMore tells the view of kFetchRows more rows at
 * a time. Sorting, appending and listing the numbers first read every key through loadAllKeys.
 * Ticks are a set of owner numbers, apart from the rows.
 */
#include "app/OwnerListModel.h"

#include <algorithm>

OwnerListModel::OwnerListModel(QObject* parent)
    : ReorderableModel(parent)
{
}

int OwnerListModel::rowCount(const QModelIndex& parent) const
{
    // Only the rows fetched so far are reported, so the view lays out those alone; canFetchMore
    // compares them with m_total to ask for more.
    return parent.isValid() ? 0 : m_fetched;
}

bool OwnerListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_fetched < m_total;
}

void OwnerListModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        fetchUpTo(m_fetched + kFetchRows);
}

void OwnerListModel::fetchUpTo(int rows)
{
    // Keys may lag behind the view, so enough are read first; rows is then capped at the keys at
    // hand, which can be fewer when reading failed.
    loadKeysUpTo(std::min(rows, m_total));
    rows = std::min(rows, m_rows.size());
    // Nothing new to announce, for example when the view already knows every row read.
    if (rows <= m_fetched)
        return;
    beginInsertRows(QModelIndex(), m_fetched, rows - 1);
    m_fetched = rows;
    endInsertRows();
}

int OwnerListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(OwnerRegister::ColumnCount);
}

const OwnerRegister::ListRow& OwnerListModel::row(int row) const
{
    // One shared empty row is returned for an index out of range or a row that cannot be read, so
    // callers always get a reference.
    static const OwnerRegister::ListRow none;
    if (row < 0 || row >= m_rows.size())
        return none;
    QString error;
    const OwnerRegister::ListRow* cells = m_rows.at(row, &error);
    if (!error.isEmpty())
        emit readFailed(error);
    return cells ? *cells : none;
}

QVariant OwnerListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_fetched)
        return QVariant();
    if (role == Qt::CheckStateRole && index.column() == OwnerRegister::NumberColumn)
        return m_ticked.contains(number(index.row())) ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole)
        return QVariant();
    return row(index.row()).at(size_t(index.column()));
}

Qt::ItemFlags OwnerListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = ReorderableModel::flags(index);
    if (index.isValid() && index.column() == OwnerRegister::NumberColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool OwnerListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != OwnerRegister::NumberColumn)
        return false;
    const QString n = number(index.row());
    // A row without a number (gone or unreadable) cannot be ticked.
    if (n.isEmpty())
        return false;
    if (value.toInt() == Qt::Checked)
        m_ticked.insert(n);
    else
        m_ticked.remove(n);
    emit dataChanged(index, index, { Qt::CheckStateRole });
    return true;
}

void OwnerListModel::setTicked(const QString& number, bool ticked)
{
    if (ticked)
        m_ticked.insert(number);
    else
        m_ticked.remove(number);
    // The number may sit in any fetched row or in none, so the number column of every fetched row
    // is refreshed.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), { Qt::CheckStateRole });
}

QStringList OwnerListModel::tickedNumbers() const
{
    QStringList out(m_ticked.begin(), m_ticked.end());
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        // Compares numerically, so "9" comes before "10"; cells that do not convert both give 0
        // and then fall back to text order.
        return a.toLongLong() != b.toLongLong() ? a.toLongLong() < b.toLongLong() : a < b;
    });
    return out;
}

bool OwnerListModel::numbers(QStringList& numbers, QString* error)
{
    // Every key is read first, then every row's cells, so the numbers cover rows the view was not
    // told of yet.
    if (!loadAllKeys(error) || !m_rows.readAll(error))
        return false;
    numbers.clear();
    for (int r = 0; r < m_rows.size(); ++r)
        if (!number(r).isEmpty())
            numbers << number(r);
    return true;
}

QVariant OwnerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return OwnerRegister::listHeaders().value(section);
}

void OwnerListModel::setKeys(QVector<qint64> keys)
{
    beginResetModel();
    // A search result brings all its keys at once, so m_moreKeys is false and loadKeysUpTo does
    // nothing for this list.
    m_rows.reset(std::move(keys));
    m_total = m_rows.size();
    m_moreKeys = false;
    m_fetched = std::min(m_total, kFetchRows);
    endResetModel();
}

bool OwnerListModel::showAll(QString* error)
{
    beginResetModel();
    m_rows.reset({});
    m_lastKey = 0;
    m_total = 0;
    // The list reads keys only when counting succeeded; after a failed count it stays empty.
    m_moreKeys = OwnerRegister::countOwners(&m_total, error);
    const bool ok = m_moreKeys && loadKeysUpTo(kFetchRows, error);
    m_fetched = std::min(m_rows.size(), kFetchRows);
    endResetModel();
    return ok;
}

bool OwnerListModel::loadKeysUpTo(int rows, QString* error)
{
    while (m_moreKeys && m_rows.size() < rows) {
        // A chunk at least, so that scrolling reads keys seldom; all the rest at once when asked.
        const int limit = rows == INT_MAX ? INT_MAX : std::max(kFetchRows, rows - m_rows.size());
        QVector<qint64> keys;
        QString failure;
        if (!OwnerRegister::keysAfter(m_lastKey, limit, keys, &failure)) {
            // After a failure, no further keys are read and the total shrinks to the rows already
            // read, so fetchUpTo stops there.
            m_moreKeys = false;
            m_total = m_rows.size();
            if (error)
                *error = failure;
            else
                emit readFailed(failure);
            return false;
        }
        // A chunk shorter than its limit means the register has no keys left after it.
        m_moreKeys = keys.size() == limit;
        if (!keys.isEmpty())
            m_lastKey = keys.constLast();
        m_rows.appendKeys(keys);
    }
    // Owners added or deleted since they were counted: the keys read tell.
    m_total = m_moreKeys ? std::max(m_total, m_rows.size()) : m_rows.size();
    return true;
}

int OwnerListModel::appendRow(qint64 key, const OwnerRegister::ListRow& row)
{
    // Every key is read first, so the new row goes after every existing owner and is not read a
    // second time from the register.
    loadAllKeys(nullptr);
    // The view is told of every row before the new one, so the inserted row follows directly on
    // the rows it knows.
    fetchUpTo(m_rows.size());
    const int at = m_rows.size();
    beginInsertRows(QModelIndex(), at, at);
    m_rows.append(key, row);
    // Now every row is read and announced, so the total and the fetched count are equal.
    m_fetched = m_total = m_rows.size();
    m_lastKey = std::max(m_lastKey, key);
    endInsertRows();
    return at;
}

void OwnerListModel::setRow(int row, const OwnerRegister::ListRow& cells)
{
    m_rows.set(row, cells);
    emit dataChanged(index(row, 0), index(row, OwnerRegister::ColumnCount - 1));
}

void OwnerListModel::removeOwnerRow(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    // The row must be one the view knows of, since both counts drop by one.
    --m_fetched;
    --m_total;
    endRemoveRows();
}

bool OwnerListModel::sortRows(int column, bool ascending, QString* error)
{
    if (!loadAllKeys(error) || !m_rows.readAll(error))
        return false;
    const auto kind = column == OwnerRegister::NumberColumn ? ListSort::Kind::Numbers : ListSort::Kind::Texts;
    const std::vector<int> order = ListSort::sortedOrder(
        m_rows.size(), [this, column](int r) { return row(r).at(size_t(column)); }, kind, ascending);
    // The rows of m_rows are reordered inside reorderRows, which the header says keeps the
    // selection on the same rows.
    reorderRows(order, [&] { m_rows.reorder(order); });
    return true;
}
