#pragma once
// The rows of the issue list "spSkinListView1": one issue record a row with a tick box in its
// first column. The register counts the records the list shows and gives them a page at a time
// in the list's order, so that a million records open, scroll and sort without the list ever
// holding more than the pages shown. The view is told of the rows a few thousand at a time, as
// it is scrolled to its end (it lays out every row it knows of), and only so many are counted.

#include "app/OffsetPages.h"
#include "registers/IssueRecords.h"

#include <QAbstractTableModel>
#include <QSet>

class IssueRecordModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        DateColumn = IssueRecords::DateColumn,
        TimeColumn = IssueRecords::TimeColumn,
        NumberColumn = IssueRecords::NumberColumn,
        CreatedColumn = IssueRecords::CreatedColumn
    };

    explicit IssueRecordModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Shows the records of the query; nothing ticked. false with *error when they cannot be
    // counted (the list is then empty).
    bool show(const IssueRecordQuery& query, QString* error = nullptr);
    // Shows the same query again, as the register now holds it (a record added or deleted);
    // the ticks stay with their records.
    bool refresh(QString* error = nullptr);
    const IssueRecordQuery& query() const { return m_query; }

    void tickAll(bool ticked);
    bool isTicked(int row) const;
    // The keys of the ticked records; false with *error on a database error.
    bool tickedKeys(QVector<qint64>& keys, QString* error = nullptr) const;

    // Orders the list by a column as the register orders it. false with *error when the records
    // cannot be counted.
    bool sortByColumn(int column, bool ascending, QString* error = nullptr);

signals:
    // Reading rows for display failed; announced once until the rows are shown anew.
    void readFailed(const QString& error) const;

private:
    static constexpr int kFetchRows = 512; // rows the view is told of at a time

    // The record of a row, read with its page when it is not at hand yet.
    const IssueRecord* recordAt(int row) const;
    // Counts the records anew, up to the first shown rows and one more chunk at least; the view
    // knows of those.
    bool recount(int shown, QString* error);
    // How many of the query's records there are up to limit; 0 after a failure (told once).
    int countUpTo(int limit, QString* error) const;

    IssueRecordQuery m_query;
    int m_fetched = 0; // rows the view knows of
    mutable bool m_more = false; // whether the query has records beyond them
    OffsetPages<IssueRecord> m_pages;
    // The ticked records' keys; with every row ticked, the keys of those unticked since.
    QSet<qint64> m_ticks;
    bool m_allTicked = false;
};
