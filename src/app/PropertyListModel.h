#pragma once
// The rows of the property card list "物业卡列表" (wuyelv): one card a row, the cells as the
// register gives them. The list holds the cards' keys and reads a card when it is first shown,
// a page at a time.

#include "app/ListSort.h"
#include "app/PagedRows.h"
#include "cards/Records.h"
#include "registers/PropertyRegister.h"

class PropertyListModel : public ListSort::ReorderableModel {
    Q_OBJECT

public:
    explicit PropertyListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Replaces the rows by the cards of these keys, in this order.
    void setKeys(QVector<qint64> keys);
    void clear() { setKeys({}); }
    // Appends the card stored under this key; returns the new row.
    int append(qint64 key, const PropertyCard& card);
    void replace(int row, const PropertyCard& card);
    void remove(int row);
    // The card of a row; an empty card when it is gone or the register cannot be read.
    const PropertyCard& card(int row) const;

    // Sorts by the column (0 the number, compared as integers; the others as case-blind text)
    // in the direction of ascending, then flips ascending. Equal rows keep their order. When
    // the cards cannot be read the order is kept and readFailed tells why.
    void sortRows(int column, bool& ascending);

signals:
    // Reading cards failed; announced once until the rows are replaced.
    void readFailed(const QString& error) const;

private:
    PagedRows<PropertyCard> m_rows { &PropertyRegister::loadCards };
};
