#pragma once
// The main tab "乘梯记录": the rides kept from record cards, filtered by date range, elevator,
// card number and operation, sorted by a column, exported, and drawn as charts. Every number
// shown comes from the ride history register.

#include "app/TabContext.h"
#include "charts/RideCharts.h"

#include <QWidget>

class QCheckBox;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTreeView;
class RideListModel;

class RideHistoryTab : public QWidget {
    Q_OBJECT

public:
    explicit RideHistoryTab(const TabContext& context, QWidget* parent = nullptr);

    // The filter as the controls give it.
    RideFilter filter() const;

    void search(); // "查询": the list and the chart of the filter
    void sortByColumn(int column);
    void exportList(bool tsv); // "导出到EXCEL", "导出TSV"
    void drawChart(); // the chart chosen, for the filter of the list shown
    void saveChart(); // "保存图表": a PNG next to the database

    RideListModel* model() const { return m_model; }
    QChartView* chartView() const { return m_chart; }

private:
    TabContext m_context;
    RideListModel* m_model = nullptr;
    QTreeView* m_list = nullptr;
    QCheckBox* m_byDate = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QLineEdit* m_elevator = nullptr;
    QLineEdit* m_number = nullptr;
    QComboBox* m_operation = nullptr;
    QLabel* m_count = nullptr;
    QComboBox* m_chartKind = nullptr;
    QChartView* m_chart = nullptr;
};
