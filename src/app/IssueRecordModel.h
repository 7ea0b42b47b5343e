#pragma once
// The rows of the issue list "spSkinListView1": one issue record a row with a tick box in its
// first column, in the list's order (table order until a sort). The list holds the records'
// keys; a record is read from the register when its row is first shown, a page at a time, so
// that a list of a hundred thousand records opens at once.

#include "app/ListSort.h"
#include "app/PagedRows.h"
#include "registers/IssueRecords.h"

class IssueRecordModel : public ListSort::ReorderableModel {
    Q_OBJECT

public:
    enum Column { DateColumn = 0, TimeColumn = 1, NumberColumn = 2, CreatedColumn = 8 };

    explicit IssueRecordModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Replaces the rows by the records of these keys, in this order; nothing ticked.
    void setKeys(const QVector<qint64>& keys);
    void append(const IssueRecord& record);
    // Every row's record in list order; false with *error on a database error.
    bool records(QVector<IssueRecord>& records, QString* error = nullptr);

    void tickAll(bool ticked);
    bool isTicked(int row) const;
    // The keys of the ticked rows, in list order.
    QVector<qint64> tickedKeys() const;
    // Takes the rows of these keys out of the list.
    void removeKeys(const QVector<qint64>& keys);

    // Sorts the rows by a column: the number column as integers (a cell that is not one compares
    // as equal), the date column by plain characters, the others in the locale's order, all
    // without regard to case. Rows that compare equal keep their order. false with *error when
    // the records could not be read (the order is then kept).
    bool sortByColumn(int column, bool ascending, QString* error = nullptr);

signals:
    // Reading rows for display failed; announced once until the rows are replaced.
    void readFailed(const QString& error) const;

private:
    // The record of a row, read with its page when it is not at hand yet.
    const IssueRecord* recordAt(int row) const;

    PagedRows<IssueRecord> m_records { &IssueRecords::load };
    QVector<bool> m_ticked;
};
