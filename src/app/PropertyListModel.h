#pragma once
// The rows of the property card list "物业卡列表" (wuyelv): one card a row, the cells as the
// register gives them.

#include "app/ListSort.h"
#include "cards/Records.h"

#include <QVector>

class PropertyListModel : public ListSort::ReorderableModel {
    Q_OBJECT

public:
    explicit PropertyListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setCards(const QVector<PropertyCard>& cards);
    void clear() { setCards({}); }
    // Returns the new row.
    int append(const PropertyCard& card);
    void replace(int row, const PropertyCard& card);
    void remove(int row);
    const PropertyCard& card(int row) const { return m_cards.at(row); }
    // The first row of this card number, -1 when none.
    int rowOf(const QString& number) const;

    // Sorts by the column (0 the number, compared as integers; the others as case-blind text)
    // in the direction of ascending, then flips ascending. Equal rows keep their order.
    void sortRows(int column, bool& ascending);

private:
    QVector<PropertyCard> m_cards;
};
