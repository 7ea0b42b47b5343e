#include "app/IssueRecordModel.h"

#include "app/ListSort.h"

#include <QCollator>
#include <QSet>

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

constexpr int kPageRows = 256; // rows read together when one of them is first shown

// The order of the rows (indexes into records) sorted by the column.
std::vector<int> sortedOrder(const QVector<const IssueRecord*>& records, int column, bool ascending)
{
    std::vector<int> order(static_cast<size_t>(records.size()));
    std::iota(order.begin(), order.end(), 0);
    const auto by = [ascending](int c) { return ascending ? c < 0 : c > 0; };
    if (column == IssueRecordModel::NumberColumn) {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return by(ListSort::compareNumbers(records[a]->number, records[b]->number));
        });
    } else if (column == IssueRecordModel::DateColumn) {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return by(QString::compare(records[a]->date, records[b]->date, Qt::CaseInsensitive));
        });
    } else {
        // One collation key per row: comparing keys is much cheaper than collating each pair.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(order.size());
        for (const IssueRecord* r : records)
            keys.push_back(collator.sortKey(cell(*r, column)));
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
    return parent.isValid() ? 0 : int(m_keys.size());
}

int IssueRecordModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(IssueRecords::listHeads().size());
}

const IssueRecord* IssueRecordModel::recordAt(int row) const
{
    const qint64 key = m_keys.at(row);
    auto it = m_records.constFind(key);
    if (it != m_records.constEnd())
        return &*it;
    if (m_readFailed)
        return nullptr;
    const int first = row - row % kPageRows;
    QVector<qint64> page;
    for (int r = first; r < std::min(first + kPageRows, int(m_keys.size())); ++r)
        if (!m_records.contains(m_keys.at(r)))
            page.append(m_keys.at(r));
    QString error;
    if (!IssueRecords::load(page, m_records, &error)) {
        m_readFailed = true;
        emit readFailed(error);
        return nullptr;
    }
    it = m_records.constFind(key);
    return it != m_records.constEnd() ? &*it : nullptr; // deleted meanwhile: an empty row
}

QVariant IssueRecordModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_keys.size())
        return QVariant();
    if (role == Qt::CheckStateRole && index.column() == 0)
        return m_ticked.at(index.row()) ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole)
        return QVariant();
    const IssueRecord* record = recordAt(index.row());
    return record ? cell(*record, index.column()) : QString();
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

void IssueRecordModel::setKeys(const QVector<qint64>& keys)
{
    beginResetModel();
    m_keys = keys;
    m_ticked = QVector<bool>(keys.size(), false);
    m_records.clear();
    m_readFailed = false;
    endResetModel();
}

void IssueRecordModel::append(const IssueRecord& record)
{
    const int row = int(m_keys.size());
    beginInsertRows(QModelIndex(), row, row);
    m_keys.append(record.key);
    m_ticked.append(false);
    m_records.insert(record.key, record);
    endInsertRows();
}

bool IssueRecordModel::readAll(QString* error)
{
    QVector<qint64> missing;
    for (qint64 key : m_keys)
        if (!m_records.contains(key))
            missing.append(key);
    return IssueRecords::load(missing, m_records, error);
}

bool IssueRecordModel::records(QVector<IssueRecord>& records, QString* error)
{
    if (!readAll(error))
        return false;
    QVector<IssueRecord> out;
    out.reserve(m_keys.size());
    for (qint64 key : m_keys) {
        auto it = m_records.constFind(key);
        if (it != m_records.constEnd())
            out.append(*it);
    }
    records = out;
    return true;
}

void IssueRecordModel::tickAll(bool ticked)
{
    if (m_keys.isEmpty())
        return;
    m_ticked.fill(ticked);
    emit dataChanged(index(0, 0), index(int(m_keys.size()) - 1, 0), { Qt::CheckStateRole });
}

bool IssueRecordModel::isTicked(int row) const
{
    return m_ticked.value(row);
}

QVector<qint64> IssueRecordModel::tickedKeys() const
{
    QVector<qint64> keys;
    for (int row = 0; row < m_keys.size(); ++row)
        if (m_ticked.at(row))
            keys.append(m_keys.at(row));
    return keys;
}

void IssueRecordModel::removeKeys(const QVector<qint64>& keys)
{
    const QSet<qint64> gone(keys.cbegin(), keys.cend());
    QVector<qint64> kept;
    QVector<bool> ticked;
    for (int row = 0; row < m_keys.size(); ++row) {
        if (gone.contains(m_keys.at(row)))
            continue;
        kept.append(m_keys.at(row));
        ticked.append(m_ticked.at(row));
    }
    // One reset rather than a removal per row: ticking all and deleting may take every row.
    beginResetModel();
    m_keys.swap(kept);
    m_ticked.swap(ticked);
    for (qint64 key : keys)
        m_records.remove(key);
    endResetModel();
}

bool IssueRecordModel::sortByColumn(int column, bool ascending, QString* error)
{
    if (!readAll(error))
        return false;
    static const IssueRecord missing; // a record deleted meanwhile sorts as an empty row
    QVector<const IssueRecord*> rows;
    rows.reserve(m_keys.size());
    for (qint64 key : m_keys) {
        auto it = m_records.constFind(key);
        rows.append(it != m_records.constEnd() ? &*it : &missing);
    }
    const std::vector<int> order = sortedOrder(rows, column, ascending);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QVector<int> newRow(m_keys.size());
    QVector<qint64> keys;
    QVector<bool> ticked;
    keys.reserve(m_keys.size());
    ticked.reserve(m_keys.size());
    for (size_t i = 0; i < order.size(); ++i) {
        keys.append(m_keys.at(order[i]));
        ticked.append(m_ticked.at(order[i]));
        newRow[order[i]] = int(i);
    }
    m_keys.swap(keys);
    m_ticked.swap(ticked);
    QModelIndexList after;
    for (const QModelIndex& old : before)
        after.append(index(newRow.at(old.row()), old.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}
