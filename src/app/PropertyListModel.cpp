#include "app/PropertyListModel.h"

#include "app/ListSort.h"
#include "registers/PropertyRegister.h"

#include <algorithm>
#include <numeric>

PropertyListModel::PropertyListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int PropertyListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

int PropertyListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(PropertyRegister::listHeads().size());
}

QVariant PropertyListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_cards.size())
        return QVariant();
    return PropertyRegister::rowCells(m_cards.at(index.row())).value(index.column());
}

QVariant PropertyListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return PropertyRegister::listHeads().value(section);
}

void PropertyListModel::setCards(const QVector<PropertyCard>& cards)
{
    beginResetModel();
    m_cards = cards;
    endResetModel();
}

int PropertyListModel::append(const PropertyCard& card)
{
    const int row = int(m_cards.size());
    beginInsertRows(QModelIndex(), row, row);
    m_cards.append(card);
    endInsertRows();
    return row;
}

void PropertyListModel::replace(int row, const PropertyCard& card)
{
    if (row < 0 || row >= m_cards.size())
        return;
    m_cards[row] = card;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void PropertyListModel::remove(int row)
{
    if (row < 0 || row >= m_cards.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_cards.remove(row);
    endRemoveRows();
}

int PropertyListModel::rowOf(const QString& number) const
{
    for (int row = 0; row < m_cards.size(); ++row)
        if (m_cards.at(row).number == number)
            return row;
    return -1;
}

void PropertyListModel::sortRows(int column, bool& ascending)
{
    const bool up = ascending;
    ascending = !ascending;
    const auto compare = column == 0 ? ListSort::compareNumbers : ListSort::compareTexts;
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QStringList keys;
    for (const PropertyCard& card : m_cards)
        keys << PropertyRegister::rowCells(card).value(column);
    QVector<int> order(m_cards.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = compare(keys.at(a), keys.at(b));
        return up ? c < 0 : c > 0;
    });
    QVector<PropertyCard> sorted;
    QVector<int> newRow(m_cards.size());
    for (int i = 0; i < order.size(); ++i) {
        sorted.append(m_cards.at(order.at(i)));
        newRow[order.at(i)] = i;
    }
    m_cards = sorted;
    QModelIndexList after;
    for (const QModelIndex& i : before)
        after << index(newRow.at(i.row()), i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}
