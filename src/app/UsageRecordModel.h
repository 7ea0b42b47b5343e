#pragma once
// The rows of the usage record list (RecordListView): seven text cells each, the first the row
// number the row got when it was added. The list only grows until it is cleared.

#include "app/ListSort.h"
#include "reading/UsageRecords.h"

#include <QStringList>
#include <QVector>

class UsageRecordModel : public ListSort::ReorderableModel {
    Q_OBJECT

public:
    enum Column { Number, Time, Elevator, Kind, CardNumber, Uid, Floors, ColumnCount };

    explicit UsageRecordModel(QObject* parent = nullptr);

    // The column heads, in column order.
    static QStringList headers();

    // Adds the records at the end; row numbers continue from the current row count.
    void appendRecords(const QVector<UsageRecord>& records);
    void clear();
    // The rows in list order, every cell as shown.
    const QVector<QStringList>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The row number column sorts as integers, the others as text without regard to case;
    // rows that compare as equal keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QVector<QStringList> m_rows;
};
