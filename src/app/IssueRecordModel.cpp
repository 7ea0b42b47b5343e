#include "app/IssueRecordModel.h"

#include "app/ListSort.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

namespace {

QString cell(const IssueRecord& r, int column)
{
    switch (column) {
    case 0:
        return r.date;
    case 1:
        return r.time;
    case 2:
        return r.number;
    case 3:
        return r.name;
    case 4:
        return r.address;
    case 5:
        return r.active == QLatin1String("0") ? QStringLiteral("已注销") : QStringLiteral("否");
    case 6:
        return r.useCount;
    case 7:
        return r.validUntil;
    case 8:
        return r.created;
    case 9:
        return r.operatorName;
    default:
        return QString();
    }
}

// The order of the rows (indexes into records) sorted by the column.
std::vector<int> sortedOrder(const QVector<IssueRecord>& records, int column, bool ascending)
{
    std::vector<int> order(static_cast<size_t>(records.size()));
    std::iota(order.begin(), order.end(), 0);
    const auto by = [ascending](int c) { return ascending ? c < 0 : c > 0; };
    if (column == IssueRecordModel::NumberColumn) {
        std::stable_sort(order.begin(), order.end(),
            [&](int a, int b) { return by(ListSort::compareNumbers(records[a].number, records[b].number)); });
    } else if (column == IssueRecordModel::DateColumn) {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return by(QString::compare(records[a].date, records[b].date, Qt::CaseInsensitive));
        });
    } else {
        // One collation key per row: comparing keys is much cheaper than collating each pair.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(order.size());
        for (const IssueRecord& r : records)
            keys.push_back(collator.sortKey(cell(r, column)));
        std::stable_sort(order.begin(), order.end(),
            [&](int a, int b) { return by(keys[size_t(a)].compare(keys[size_t(b)])); });
    }
    return order;
}

} // namespace

IssueRecordModel::IssueRecordModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int IssueRecordModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

int IssueRecordModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(IssueRecords::listHeads().size());
}

QVariant IssueRecordModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return cell(m_records.at(index.row()), index.column());
    if (role == Qt::CheckStateRole && index.column() == 0)
        return m_ticked.at(index.row()) ? Qt::Checked : Qt::Unchecked;
    return QVariant();
}

bool IssueRecordModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    m_ticked[index.row()] = value.toInt() == Qt::Checked;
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

void IssueRecordModel::setRecords(const QVector<IssueRecord>& records)
{
    beginResetModel();
    m_records = records;
    m_ticked = QVector<bool>(records.size(), false);
    endResetModel();
}

void IssueRecordModel::append(const IssueRecord& record)
{
    const int row = int(m_records.size());
    beginInsertRows(QModelIndex(), row, row);
    m_records.append(record);
    m_ticked.append(false);
    endInsertRows();
}

void IssueRecordModel::tickAll(bool ticked)
{
    if (m_records.isEmpty())
        return;
    m_ticked.fill(ticked);
    emit dataChanged(index(0, 0), index(int(m_records.size()) - 1, 0), { Qt::CheckStateRole });
}

bool IssueRecordModel::isTicked(int row) const
{
    return m_ticked.value(row);
}

QVector<qint64> IssueRecordModel::tickedKeys() const
{
    QVector<qint64> keys;
    for (int row = 0; row < m_records.size(); ++row)
        if (m_ticked.at(row))
            keys.append(m_records.at(row).key);
    return keys;
}

void IssueRecordModel::removeKeys(const QVector<qint64>& keys)
{
    const QSet<qint64> gone(keys.cbegin(), keys.cend());
    QVector<IssueRecord> records;
    QVector<bool> ticked;
    for (int row = 0; row < m_records.size(); ++row) {
        if (gone.contains(m_records.at(row).key))
            continue;
        records.append(m_records.at(row));
        ticked.append(m_ticked.at(row));
    }
    // One reset rather than a removal per row: ticking all and deleting may take every row.
    beginResetModel();
    m_records.swap(records);
    m_ticked.swap(ticked);
    endResetModel();
}

void IssueRecordModel::sortByColumn(int column, bool ascending)
{
    const std::vector<int> order = sortedOrder(m_records, column, ascending);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QVector<int> newRow(m_records.size());
    QVector<IssueRecord> records;
    QVector<bool> ticked;
    records.reserve(m_records.size());
    ticked.reserve(m_records.size());
    for (size_t i = 0; i < order.size(); ++i) {
        records.append(m_records.at(order[i]));
        ticked.append(m_ticked.at(order[i]));
        newRow[order[i]] = int(i);
    }
    m_records.swap(records);
    m_ticked.swap(ticked);
    QModelIndexList after;
    for (const QModelIndex& old : before)
        after.append(index(newRow.at(old.row()), old.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
