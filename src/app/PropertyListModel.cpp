#include "app/PropertyListModel.h"

#include "app/ListSort.h"
#include "registers/PropertyRegister.h"

PropertyListModel::PropertyListModel(QObject* parent)
    : ReorderableModel(parent)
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
    const std::vector<int> order = ListSort::sortedOrder(
        int(m_cards.size()),
        [this, column](int row) { return PropertyRegister::rowCells(m_cards.at(row)).value(column); },
        column == 0 ? ListSort::Kind::Numbers : ListSort::Kind::Texts, up);
    reorderRows(order, [&] { m_cards = ListSort::inOrder(m_cards, order); });
}
