#pragma once
// The owner list as a model: one row per owner, the cells as the register gives them, so that
// a register of many thousand owners fills, scrolls and sorts without a pause.

#include "registers/OwnerRegister.h"

#include <QAbstractTableModel>
#include <QVector>

class OwnerListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit OwnerListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setRows(QVector<OwnerRegister::ListRow> rows);
    // Appends a row and returns its number.
    int appendRow(const OwnerRegister::ListRow& row);
    void setRow(int row, const OwnerRegister::ListRow& cells);
    void removeOwnerRow(int row);
    const OwnerRegister::ListRow& row(int row) const { return m_rows.at(row); }
    QString number(int row) const { return m_rows.at(row)[OwnerRegister::NumberColumn]; }

    // Sorts by the column: the number column as integers (cells that are not integers compare
    // as equal), the others as text without regard to case. Equal rows keep their order, and
    // selected rows stay selected.
    void sortRows(int column, bool ascending);

private:
    QVector<OwnerRegister::ListRow> m_rows;
};
