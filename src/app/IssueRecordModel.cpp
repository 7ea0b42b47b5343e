#include "app/IssueRecordModel.h"

#include <QSet>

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

} // namespace

IssueRecordModel::IssueRecordModel(QObject* parent)
    : ReorderableModel(parent)
{
}

int IssueRecordModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_records.size();
}

int IssueRecordModel::columnCount(const QModelIndex& parent) const
{
    static const int columns = int(IssueRecords::listHeads().size()); // asked for every row shown
    return parent.isValid() ? 0 : columns;
}

const IssueRecord* IssueRecordModel::recordAt(int row) const
{
    QString error;
    const IssueRecord* record = m_records.at(row, &error);
    if (!error.isEmpty())
        emit readFailed(error);
    return record;
}

QVariant IssueRecordModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size())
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
    m_records.reset(keys);
    m_ticked = QVector<bool>(keys.size(), false);
    endResetModel();
}

void IssueRecordModel::append(const IssueRecord& record)
{
    const int row = m_records.size();
    beginInsertRows(QModelIndex(), row, row);
    m_records.append(record.key, record);
    m_ticked.append(false);
    endInsertRows();
}

bool IssueRecordModel::records(QVector<IssueRecord>& records, QString* error)
{
    if (!m_records.readAll(error))
        return false;
    QVector<IssueRecord> out;
    out.reserve(m_records.size());
    for (int row = 0; row < m_records.size(); ++row)
        if (const IssueRecord* record = m_records.at(row, nullptr))
            out.append(*record);
    records = out;
    return true;
}

void IssueRecordModel::tickAll(bool ticked)
{
    if (m_ticked.isEmpty())
        return;
    m_ticked.fill(ticked);
    emit dataChanged(index(0, 0), index(int(m_ticked.size()) - 1, 0), { Qt::CheckStateRole });
}

bool IssueRecordModel::isTicked(int row) const
{
    return m_ticked.value(row);
}

QVector<qint64> IssueRecordModel::tickedKeys() const
{
    QVector<qint64> keys;
    for (int row = 0; row < m_ticked.size(); ++row)
        if (m_ticked.at(row))
            keys.append(m_records.key(row));
    return keys;
}

void IssueRecordModel::removeKeys(const QVector<qint64>& keys)
{
    // One reset rather than a removal per row: ticking all and deleting may take every row.
    beginResetModel();
    const std::vector<bool> kept = m_records.removeKeys(QSet<qint64>(keys.cbegin(), keys.cend()));
    QVector<bool> ticked;
    for (size_t row = 0; row < kept.size(); ++row)
        if (kept[row])
            ticked.append(m_ticked.at(int(row)));
    m_ticked.swap(ticked);
    endResetModel();
}

bool IssueRecordModel::sortByColumn(int column, bool ascending, QString* error)
{
    if (!m_records.readAll(error))
        return false;
    static const ListSort::Kind kinds[]
        = { ListSort::Kind::Characters, ListSort::Kind::Texts, ListSort::Kind::Numbers };
    const ListSort::Kind kind = column <= NumberColumn ? kinds[column] : ListSort::Kind::Texts;
    // A record deleted meanwhile sorts as an empty row.
    const std::vector<int> order = ListSort::sortedOrder(
        m_records.size(),
        [this, column](int row) {
            const IssueRecord* record = m_records.at(row, nullptr);
            return record ? cell(*record, column) : QString();
        },
        kind, ascending);
    reorderRows(order, [&] {
        m_records.reorder(order);
        m_ticked = ListSort::inOrder(m_ticked, order);
    });
    return true;
}
