#pragma once
// The ride list as a model: the register counts the rides the filter covers and gives them a
// page at a time in the order asked for, so that a million rides open, scroll and sort
// without the list ever holding more than the pages shown. The view is told of the rows a few
// hundred at a time, as it is scrolled to its end: it lays out every row it knows of.

#include "app/OffsetPages.h"
#include "registers/RideHistory.h"

#include <QAbstractTableModel>

class RideListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit RideListModel(QObject* parent = nullptr);

    // Shows the rides of the filter in this order; false with *error when they cannot be counted
    // (the list is then empty).
    bool show(
        const RideFilter& filter, RideHistory::Column orderBy, bool ascending, QString* error = nullptr);
    const RideFilter& filter() const { return m_filter; }
    RideHistory::Column orderBy() const { return m_orderBy; }
    bool ascending() const { return m_ascending; }

    // The ride of a row; nullptr when the register cannot be read.
    const Ride* ride(int row) const;
    // The rides the filter covers, those the view was not told of yet included.
    int rideCount() const { return m_count; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // Reading a page failed; announced once until the list is shown anew.
    void readFailed(const QString& error) const;

private:
    static constexpr int kFetchRows = 512; // rows the view is told of at a time

    RideFilter m_filter;
    RideHistory::Column m_orderBy = RideHistory::TimeColumn;
    bool m_ascending = true;
    int m_count = 0;
    int m_fetched = 0; // rows the view knows of
    OffsetPages<Ride> m_pages;
};
