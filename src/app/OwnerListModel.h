#pragma once
// The owner list as a model: one row per owner, the cells as the register gives them. The list
// holds the owners' keys and reads a row when it is first shown, a page at a time, so that a
// register of many thousand owners opens, scrolls and sorts without a pause. The view is told of
// the rows a few hundred at a time, as it is scrolled to its end: it lays out every row it
// knows of. The list of every owner counts them and reads their keys as far as the view knows
// of rows; what needs them all (sorting, adding, the numbers) reads the rest first.

#include "app/ListSort.h"
#include "app/PagedRows.h"
#include "registers/OwnerRegister.h"

#include <climits>

class OwnerListModel : public ListSort::ReorderableModel {
    Q_OBJECT

public:
    explicit OwnerListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Every owner of the list, those the view was not told of yet included.
    int ownerCount() const { return m_total; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The number column carries a tick box: the owners ticked for "批量制卡".
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Replaces the rows by the owners of these keys, in this order.
    void setKeys(QVector<qint64> keys);
    // Replaces the rows by every owner of the register, in table order. false with *error (the
    // list then empty) when they cannot be counted.
    bool showAll(QString* error = nullptr);
    // Appends the row of the owner with this key and returns its number; the view is told of
    // every row before it.
    int appendRow(qint64 key, const OwnerRegister::ListRow& row);
    void setRow(int row, const OwnerRegister::ListRow& cells);
    void removeOwnerRow(int row);
    // The cells of a row; empty cells when the owner is gone or the register cannot be read.
    const OwnerRegister::ListRow& row(int row) const;
    QString number(int row) const { return this->row(row)[OwnerRegister::NumberColumn]; }

    // Sorts by the column: the number column as integers (cells that are not integers compare
    // as equal), the others as text without regard to case. Equal rows keep their order, and
    // selected rows stay selected. false with *error when the rows could not be read (the
    // order is then kept).
    bool sortRows(int column, bool ascending, QString* error = nullptr);

    // The ticks are kept by owner number, not with the rows read: they stay while the list is
    // searched, sorted and filled again.
    void setTicked(const QString& number, bool ticked);
    // The ticked owners in ascending number order.
    QStringList tickedNumbers() const;
    // The numbers of every row in list order (the whole list or the search result); false with
    // *error when the rows could not be read.
    bool numbers(QStringList& numbers, QString* error = nullptr);

signals:
    // Reading rows for display failed; announced once until the rows are replaced.
    void readFailed(const QString& error) const;

private:
    static constexpr int kFetchRows = 512; // rows the view is told of at a time

    void fetchUpTo(int rows);
    // Reads further keys of the whole register until rows are at hand or none is left; false
    // with *error on a database error (announced by readFailed when error is null).
    bool loadKeysUpTo(int rows, QString* error = nullptr);
    bool loadAllKeys(QString* error) { return loadKeysUpTo(INT_MAX, error); }

    PagedRows<OwnerRegister::ListRow> m_rows { &OwnerRegister::loadRows };
    int m_total = 0; // rows of the list, their keys read or not
    bool m_moreKeys = false; // whether the register may hold keys after those read
    qint64 m_lastKey = 0; // the last key read of the whole register
    int m_fetched = 0; // rows the view knows of
    QSet<QString> m_ticked; // owner numbers
};
