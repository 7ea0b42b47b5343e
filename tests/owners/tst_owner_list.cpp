// The owner list and the issue list read their rows a page at a time as they are shown: the
// rows of every page are right and in table order, sorting reads what is missing and keeps the
// selection on its row, a row deleted meanwhile shows empty, and a register that cannot be read
// is reported once and not taken for an empty one.

#include "OwnerFixtures.h"

#include "app/IssueRecordModel.h"
#include "app/OwnerListModel.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kOwners = 600; // more than two pages

bool run(const QString& sql)
{
    QSqlQuery q(Db::connection());
    return q.exec(sql);
}

// Owners 999, 998, ... in table order: the numbers fall as the table goes on, so that table
// order and number order differ. The owner in row r is named 业主<r+1>.
bool insertFallingOwners()
{
    QSqlQuery q(Db::connection());
    q.prepare(QStringLiteral("INSERT INTO \"UserIcinfo\" (\"卡号\", \"姓名\") VALUES (?, ?)"));
    for (int i = 0; i < kOwners; ++i) {
        q.addBindValue(QString::number(999 - i));
        q.addBindValue(QStringLiteral("业主%1").arg(i + 1));
        if (!q.exec())
            return false;
    }
    return true;
}

// The view scrolled to its end: it is told of every row.
void fetchAll(QAbstractItemModel& model)
{
    while (model.canFetchMore({}))
        model.fetchMore({});
}

QStringList column(const QAbstractItemModel& model, int column)
{
    QStringList cells;
    for (int r = 0; r < model.rowCount(); ++r)
        cells << model.index(r, column).data().toString();
    return cells;
}

} // namespace

class TestOwnerList : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void init()
    {
        Db::close();
        QFile::remove(m_dir.filePath(QStringLiteral("list.db")));
        QVERIFY(Db::open(m_dir.filePath(QStringLiteral("list.db"))));
        QVERIFY(Db::connection().transaction());
        QVERIFY(insertFallingOwners());
        QVERIFY(Db::connection().commit());
    }

    void cleanupTestCase() { Db::close(); }

    void everyPageShowsItsOwnersInTableOrder()
    {
        QString error;
        OwnerListModel model;
        QVERIFY(model.showAll(&error));
        QVERIFY(error.isEmpty());
        QCOMPARE(model.ownerCount(), kOwners);
        QVERIFY(model.rowCount() < kOwners); // the view is told of the rest as it scrolls
        fetchAll(model);
        QCOMPARE(model.rowCount(), kOwners);
        QCOMPARE(OwnerRegister::numberCandidate(), 1000);
        for (int row : { 0, 63, 64, 255, 256, 511, 599 }) {
            QCOMPARE(model.number(row), QString::number(999 - row));
            QCOMPARE(model.index(row, OwnerRegister::NameColumn).data().toString(),
                QStringLiteral("业主%1").arg(row + 1));
        }
        model.setKeys(OwnerRegister::searchKeys(OwnerRegister::ByName, QStringLiteral("业主300"), &error));
        QCOMPARE(column(model, OwnerRegister::NumberColumn), QStringList { QStringLiteral("700") });
    }

    void sortingReadsEveryRowAndKeepsTheSelection()
    {
        OwnerListModel model;
        QVERIFY(model.showAll());
        fetchAll(model);
        QItemSelectionModel selection(&model);
        selection.select(
            model.index(kOwners - 1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QString error;
        QVERIFY(model.sortRows(OwnerRegister::NumberColumn, true, &error));
        const QStringList numbers = column(model, OwnerRegister::NumberColumn);
        QCOMPARE(numbers.first(), QStringLiteral("400"));
        QCOMPARE(numbers.last(), QStringLiteral("999"));
        QCOMPARE(selection.selectedRows().value(0).row(), 0); // owner 400 moved up with its selection
        QVERIFY(model.sortRows(OwnerRegister::NumberColumn, false, &error));
        QCOMPARE(model.number(0), QStringLiteral("999"));
    }

    // Rows already in the list show an owner deleted meanwhile as an empty row; further down,
    // where the keys are read as the list scrolls, the owners deleted and added meanwhile are
    // as the register now holds them.
    void ownersChangedMeanwhile()
    {
        OwnerListModel model;
        QVERIFY(model.showAll());
        QSignalSpy failures(&model, &OwnerListModel::readFailed);
        QVERIFY(run(QStringLiteral("DELETE FROM \"UserIcinfo\" WHERE rid IN (300, 560)")));
        QVERIFY(run(QStringLiteral("INSERT INTO \"UserIcinfo\" (\"卡号\") VALUES ('1000')")));
        QCOMPARE(model.number(299), QString());
        QCOMPARE(model.number(300), QStringLiteral("699"));
        fetchAll(model);
        QCOMPARE(model.rowCount(), kOwners);
        QCOMPARE(model.ownerCount(), kOwners);
        QCOMPARE(model.number(559), QStringLiteral("439"));
        QCOMPARE(model.number(kOwners - 1), QStringLiteral("1000"));
        QCOMPARE(failures.count(), 0);
    }

    // Both lists: rows that cannot be read are reported once, and sorting refuses with the
    // cause rather than sorting what it could not read.
    void unreadableRegisterIsReportedOnce()
    {
        OwnerListModel owners;
        QVERIFY(owners.showAll());
        QVERIFY(run(QStringLiteral("INSERT INTO \"CardRecord\" (\"卡号\") VALUES ('1'), ('2'), ('3')")));
        IssueRecordModel records;
        QVERIFY(records.show(IssueRecordQuery()));
        QSignalSpy ownerFailures(&owners, &OwnerListModel::readFailed);
        QSignalSpy recordFailures(&records, &IssueRecordModel::readFailed);
        QVERIFY(run(QStringLiteral("DROP TABLE \"UserIcinfo\"")));
        QVERIFY(run(QStringLiteral("DROP TABLE \"CardRecord\"")));
        for (int row : { 0, 1, 300 })
            QCOMPARE(owners.number(row), QString());
        for (int row : { 0, 1, 2 })
            QCOMPARE(records.index(row, IssueRecordModel::NumberColumn).data().toString(), QString());
        QCOMPARE(ownerFailures.count(), 1);
        QCOMPARE(recordFailures.count(), 1);
        QVERIFY(ownerFailures.at(0).at(0).toString().contains(QStringLiteral("UserIcinfo")));
        QString error;
        QVERIFY(!owners.sortRows(OwnerRegister::NameColumn, true, &error));
        QVERIFY(error.contains(QStringLiteral("UserIcinfo")));
        QVERIFY(!records.sortByColumn(IssueRecordModel::DateColumn, true, &error));
        QVERIFY(error.contains(QStringLiteral("CardRecord")));
        // Filling the lists again names the cause rather than showing an empty register.
        error.clear();
        QVERIFY(OwnerRegister::allKeys(nullptr, &error).isEmpty());
        QVERIFY(error.contains(QStringLiteral("UserIcinfo")));
        QVector<qint64> keys { 7 };
        QVERIFY(!IssueRecords::keys(IssueRecordQuery(), keys, &error));
        QVERIFY(error.contains(QStringLiteral("CardRecord")));
        QCOMPARE(keys, QVector<qint64> { 7 });
    }

    // The issue list reads the page shown in its order: the number column as whole numbers,
    // records of one number in table order, either way.
    void issueListPagesFollowTheOrder()
    {
        // 600 records, numbers 0 to 299 twice in falling table order.
        QVERIFY(run(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 599) "
                           "INSERT INTO \"CardRecord\" (\"卡号\", \"姓名\") "
                           "SELECT 299 - i % 300, 'r' || i FROM n")));
        IssueRecordModel records;
        QVERIFY(records.show(IssueRecordQuery()));
        QVERIFY(records.rowCount() < 600); // counted only as far as the view was told
        fetchAll(records);
        QCOMPARE(records.rowCount(), 600);
        const auto cell
            = [&records](int row, int column) { return records.index(row, column).data().toString(); };
        QCOMPARE(cell(299, IssueRecordModel::NumberColumn), QStringLiteral("0"));
        QVERIFY(records.sortByColumn(IssueRecordModel::NumberColumn, true));
        fetchAll(records);
        QCOMPARE(cell(0, 3), QStringLiteral("r299"));
        QCOMPARE(cell(1, 3), QStringLiteral("r599"));
        QCOMPARE(cell(599, 3), QStringLiteral("r300"));
        QVERIFY(records.sortByColumn(IssueRecordModel::NumberColumn, false));
        QCOMPARE(cell(0, 3), QStringLiteral("r0"));
        QCOMPARE(cell(1, 3), QStringLiteral("r300"));
        QCOMPARE(cell(256, IssueRecordModel::NumberColumn), QStringLiteral("171"));
        IssueRecordQuery query;
        QVERIFY(IssueRecords::searchQuery(IssueRecords::ByNumber, QStringLiteral("5"), &query));
        QVERIFY(records.show(query));
        QCOMPARE(records.rowCount(), 2);
        QCOMPARE(cell(1, 3), QStringLiteral("r594"));
    }

    // The issue list's keys come from a narrow index; a file made before it gets it silently.
    void olderFileGetsTheIssueListIndexWithoutAWord()
    {
        QVERIFY(run(QStringLiteral("DROP INDEX \"idx_1\"")));
        const Db::SchemaReport report = Db::checkSchema();
        QVERIFY(report.ok());
        QVERIFY(report.mended.isEmpty());
        QSqlQuery q(Db::connection());
        QVERIFY(
            q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'idx_1'")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }
};

QTEST_MAIN(TestOwnerList)
#include "tst_owner_list.moc"
