// The tab "乘梯记录": the filter's rides in pages, sorted by the column clicked, the chart of the
// same rides, and the list and the chart saved next to the database.

#include "RideFixture.h"
#include "app/MessageBox.h"
#include "app/RideHistoryTab.h"
#include "app/RideListModel.h"
#include "registers/Session.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QtTest>

// The database is built once for all tests, while each test gets a new tab. m_session also
// persists, so a sort direction one test sets carries over into later tests.
class TestRideHistoryTab : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Session m_session;
    // The tab is owned here and destroyed in cleanup, before the message box check.
    std::unique_ptr<RideHistoryTab> m_tab;

    template <typename T> T* control(const char* name)
    {
        // Looks a child control up by object name. It returns null when the tab has no such
        // control.
        return m_tab->findChild<T*>(QString::fromLatin1(name));
    }

    void showDecember()
    {
        // Both dates are set before search, so each test works on December, which includes the 600
        // rides on the 2nd.
        control<QDateEdit>("rideHistoryFrom")->setDate(QDate(2026, 12, 1));
        control<QDateEdit>("rideHistoryTo")->setDate(QDate(2026, 12, 31));
        m_tab->search();
    }

private slots:
    void initTestCase()
    {
        // The boxes are recorded instead of shown. cleanup then requires every test to have taken
        // the boxes it caused.
        MessageBox::setRecording(true);
        QVERIFY(fillRides(m_dir.filePath(QStringLiteral("CardDbase.db"))));
        // Six hundred more rides of owner 1 at elevator 5 on the 2nd: the list reads three pages.
        QVector<UsageRecord> many;
        // Minutes 0 to 599 give times from 00:00 to 09:59 on 2026-12-02. The date is quoted
        // literal text in the time format.
        for (int minute = 0; minute < 600; ++minute)
            many << ride(QTime(0, 0)
                             .addSecs(minute * 60)
                             .toString(QStringLiteral("'2026-12-02 'HH:mm"))
                             .toLatin1()
                             .constData(),
                1);
        int added = 0;
        // The rides are kept under an empty card text, and all 600 are new.
        QVERIFY(RideHistory::keep(many, QString(), 5, &added));
        QCOMPARE(added, 600);
    }
    void init() { m_tab = std::make_unique<RideHistoryTab>(TabContext { m_session, nullptr, {} }); }
    void cleanup()
    {
        m_tab.reset();
        // A box a test raised but did not take fails the test here.
        QVERIFY(MessageBox::takeRecords().isEmpty());
    }
    void cleanupTestCase()
    {
        Db::close();
        Clock::setNowForTesting({});
    }

    void listsTheFilterInPages()
    {
        showDecember();
        RideListModel* model = m_tab->model();
        // The total is the five December fixture rides plus the 600 added rides.
        QCOMPARE(model->rideCount(), 605);
        QCOMPARE(control<QLabel>("rideHistoryCount")->text(), QStringLiteral("共605条"));
        // rowCount stays below the total until the view is told of the rest, so fetchMore is
        // called until canFetchMore is false.
        QVERIFY(model->rowCount() < 605); // the view is told of the rest as it scrolls
        while (model->canFetchMore({}))
            model->fetchMore({});
        QCOMPARE(model->rowCount(), 605);
        QVector<Ride> expected;
        QVERIFY(RideHistory::page(m_tab->filter(), RideHistory::TimeColumn, true, 0, 605, expected));
        // Rows on each side of 256 and 512 are compared with a single 605-row read, so pages must
        // join without a gap or repeat.
        for (int row : { 0, 255, 256, 511, 512, 604 })
            QCOMPARE(model->data(model->index(row, RideHistory::TimeColumn)).toString(),
                RideHistory::cell(expected.at(row), RideHistory::TimeColumn));

        control<QLineEdit>("rideHistoryOwner")->setText(QStringLiteral("7"));
        control<QLineEdit>("rideHistoryElevator")->setText(QStringLiteral("3"));
        m_tab->search();
        // In December, owner 7 rode at elevator 3 twice, both times on the 1st.
        QCOMPARE(model->rowCount(), 2);

        control<QLineEdit>("rideHistoryElevator")->setText(QStringLiteral("三"));
        m_tab->search();
        QCOMPARE(MessageBox::takeRecords(),
            (QList<MessageBox::Record> { { QStringLiteral("提示"), QStringLiteral("电梯编号应为数字") } }));
        // A refused filter leaves the previous result in place instead of clearing it.
        QCOMPARE(model->rowCount(), 2); // the list shown stays
    }

    void sortsByTheColumnClicked()
    {
        showDecember();
        // With the session set to descending, clicking the number column lists 65000, then 10, and
        // ends with owner 1's rides. The session reads ascending afterwards.
        m_session.sortAscending = false;
        m_tab->sortByColumn(RideHistory::NumberColumn);
        const RideListModel* model = m_tab->model();
        QCOMPARE(model->ride(0)->number, 65000);
        QCOMPARE(model->ride(1)->number, 10);
        QCOMPARE(model->ride(604)->number, 1);
        QVERIFY(m_session.sortAscending);
    }

    void chartOfTheSameRides()
    {
        showDecember();
        auto* kind = control<QComboBox>("rideHistoryChartKind");
        kind->setCurrentIndex(RideCharts::PerElevator);
        const QList<QAbstractSeries*> series = m_tab->chartView()->chart()->series();
        // The per-elevator chart is a single bar series with one bar per elevator.
        QCOMPARE(series.size(), 1);
        const QBarSet* bars = static_cast<QBarSeries*>(series.first())->barSets().first();
        QCOMPARE(bars->count(), 2);
        QCOMPARE(bars->at(0), 4.0); // elevator 3
        QCOMPARE(bars->at(1), 601.0); // elevator 5
    }

    // The day chart has a point for every day of the filter, a day without rides at 0.
    void dayChartCoversEveryDay()
    {
        showDecember();
        control<QComboBox>("rideHistoryChartKind")->setCurrentIndex(RideCharts::PerDay);
        const auto* line = static_cast<QLineSeries*>(m_tab->chartView()->chart()->series().first());
        // There is one point for each of December's 31 days.
        QCOMPARE(line->count(), 31);
        QCOMPARE(line->at(0).y(), 2.0); // December 1st
        // The 2nd holds the 600 added rides, and the 3rd has none, so its point is 0.
        QCOMPARE(line->at(1).y(), 600.0);
        QCOMPARE(line->at(2).y(), 0.0);
        // The x values are milliseconds since the epoch at the start of each local day.
        QCOMPARE(line->at(30).x(), double(QDate(2026, 12, 31).startOfDay().toMSecsSinceEpoch()));
    }

    void savedNextToTheDatabase()
    {
        showDecember();
        // Passing true saves the list as tab-separated text. The success box names the file on its
        // second line.
        m_tab->exportList(true);
        m_tab->saveChart();
        const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
        QCOMPARE(boxes.size(), 2);
        const QString list = boxes.at(0).text.section(QLatin1Char('\n'), 1);
        QVERIFY(boxes.at(0).text.startsWith(QStringLiteral("乘梯记录保存成功!\n")));
        // The list is written to the database's folder, which is the temporary directory here.
        QCOMPARE(QFileInfo(list).absolutePath(), m_dir.path());
        QVERIFY(list.endsWith(QStringLiteral(".tsv")));
        const QString chart = boxes.at(1).text.section(QLatin1Char('\n'), 1);
        QVERIFY(boxes.at(1).text.startsWith(QStringLiteral("图表保存成功!\n")));
        QVERIFY(QFileInfo(chart).fileName().startsWith(QStringLiteral("乘梯图表")));
        QVERIFY(QFileInfo::exists(chart));
    }
};

QTEST_MAIN(TestRideHistoryTab)
#include "tst_ride_history_tab.moc"
