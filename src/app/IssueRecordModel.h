#pragma once
// The rows of the issue list "spSkinListView1": one issue record a row with a tick box in its
// first column, in the list's order (table order until a sort).

#include "registers/IssueRecords.h"

#include <QAbstractTableModel>
#include <QSet>

class IssueRecordModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { DateColumn = 0, TimeColumn = 1, NumberColumn = 2 };

    explicit IssueRecordModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Replaces the rows; nothing ticked.
    void setRecords(const QVector<IssueRecord>& records);
    void append(const IssueRecord& record);
    const QVector<IssueRecord>& records() const { return m_records; }

    void tickAll(bool ticked);
    bool isTicked(int row) const;
    // The keys of the ticked rows, in list order.
    QVector<qint64> tickedKeys() const;
    // Takes the rows of these keys out of the list.
    void removeKeys(const QVector<qint64>& keys);

    // Sorts the rows by a column: the number column as integers (a cell that is not one compares
    // as equal), the date column by plain characters, the others in the locale's order, all
    // without regard to case. Rows that compare equal keep their order.
    void sortByColumn(int column, bool ascending);

private:
    QVector<IssueRecord> m_records;
    QVector<bool> m_ticked;
};
