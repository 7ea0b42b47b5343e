/*
 * Serves the property card list from a paged store of card keys. Row and column counts come from
 * the keys and the register's list heads, while data() reads each card through card(), which
 * passes read errors on through readFailed. Appends, replacements and removals go through the
 * model's begin/end notifications so the view stays in step. sortRows reads every card first, then
 * moves keys and view rows together.
 */
#include "app/PropertyListModel.h"

#include "app/ListSort.h"
#include "registers/PropertyRegister.h"

PropertyListModel::PropertyListModel(QObject* parent)
    : ReorderableModel(parent)
{
}

int PropertyListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int PropertyListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(PropertyRegister::listHeads().size());
}

const PropertyCard& PropertyListModel::card(int row) const
{
    // A static empty card lets card() always return a valid reference, even for a row out of range
    // or a card that could not be read.
    static const PropertyCard none;
    if (row < 0 || row >= m_rows.size())
        return none;
    QString error;
    const PropertyCard* found = m_rows.at(row, &error);
    // readFailed is a const signal, so this const method can emit it while reading lazily.
    if (!error.isEmpty())
        emit readFailed(error);
    return found ? *found : none;
}

QVariant PropertyListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    // value() yields an empty QVariant for a column past the cells the register gives.
    return PropertyRegister::rowCells(card(index.row())).value(index.column());
}

QVariant PropertyListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return PropertyRegister::listHeads().value(section);
}

void PropertyListModel::setKeys(QVector<qint64> keys)
{
    beginResetModel();
    m_rows.reset(std::move(keys));
    endResetModel();
}

int PropertyListModel::append(qint64 key, const PropertyCard& card)
{
    const int row = m_rows.size();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(key, card);
    endInsertRows();
    return row;
}

void PropertyListModel::replace(int row, const PropertyCard& card)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows.set(row, card);
    // The change spans every column of the row, since any cell may differ.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void PropertyListModel::remove(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void PropertyListModel::sortRows(int column, bool& ascending)
{
    // The direction for this sort is kept before the flag flips, so the flag flips even when the
    // read below fails.
    const bool up = ascending;
    ascending = !ascending;
    QString error;
    // Every card is read first so the sort compares real cells for all rows; on failure the rows
    // keep their order.
    if (!m_rows.readAll(&error)) {
        emit readFailed(error);
        return;
    }
    // Column 0 compares as numbers: 9 goes before 10, where text order would put "10" before "9".
    const std::vector<int> order = ListSort::sortedOrder(
        m_rows.size(),
        [this, column](int row) { return PropertyRegister::rowCells(card(row)).value(column); },
        column == 0 ? ListSort::Kind::Numbers : ListSort::Kind::Texts, up);
    // The same order vector moves the stored keys and the view's rows, so both stay matched.
    reorderRows(order, [&] { m_rows.reorder(order); });
}
