#include "app/RideHistoryTab.h"

#include "app/Controls.h"
#include "app/ListSort.h"
#include "app/MessageBox.h"
#include "app/RideListModel.h"
#include "cards/Clock.h"
#include "registers/NumberText.h"
#include "registers/Session.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kNotice = QStringLiteral("提示");
const QString kAllOperations = QStringLiteral("全部操作");

} // namespace

RideHistoryTab::RideHistoryTab(const TabContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("RideHistoryTab"));
    const QDate today = Clock::now().date();
    m_byDate = Controls::checkBox(this, QStringLiteral("rideHistoryByDate"), QStringLiteral("日期"), true);
    m_from = Controls::dateEdit(this, QStringLiteral("rideHistoryFrom"));
    m_from->setDate(today.addDays(-30));
    m_to = Controls::dateEdit(this, QStringLiteral("rideHistoryTo"));
    m_to->setDate(today);
    m_elevator = Controls::edit(this, QStringLiteral("rideHistoryElevator"));
    m_number = Controls::edit(this, QStringLiteral("rideHistoryOwner"));
    m_operation = Controls::chooser(this, QStringLiteral("rideHistoryOperation"),
        QStringList { kAllOperations } + RideHistory::operations());
    QPushButton* find = Controls::button(this, QStringLiteral("rideHistorySearch"), QStringLiteral("查询"));
    auto* filters = new QHBoxLayout;
    filters->addWidget(m_byDate);
    filters->addWidget(m_from);
    filters->addWidget(Controls::label(this, QStringLiteral("至")));
    filters->addWidget(m_to);
    filters->addWidget(Controls::label(this, QStringLiteral("  电梯编号")));
    filters->addWidget(m_elevator);
    filters->addWidget(Controls::label(this, QStringLiteral("  用户编号")));
    filters->addWidget(m_number);
    filters->addWidget(m_operation);
    filters->addWidget(find);
    filters->addStretch(1);

    m_list = Controls::reportView(this, QStringLiteral("rideHistoryList"), RideHistory::listHeads());
    QAbstractItemModel* placeholder = m_list->model();
    m_model = new RideListModel(m_list);
    m_list->setModel(m_model);
    delete placeholder;
    Controls::fitDateTimeColumn(m_list, RideHistory::TimeColumn);
    Controls::fitDateTimeColumn(m_list, RideHistory::ReadAtColumn);

    m_count = Controls::label(this, QString(), QStringLiteral("rideHistoryCount"));
    QPushButton* save
        = Controls::button(this, QStringLiteral("rideHistoryExport"), QStringLiteral("导出到EXCEL"));
    QPushButton* tsv
        = Controls::button(this, QStringLiteral("rideHistoryExportTsv"), QStringLiteral("导出TSV"));
    m_chartKind = Controls::chooser(this, QStringLiteral("rideHistoryChartKind"), RideCharts::kindNames());
    QPushButton* saveChart
        = Controls::button(this, QStringLiteral("rideHistoryChartSave"), QStringLiteral("保存图表"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_count);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(tsv);
    buttons->addWidget(Controls::label(this, QStringLiteral("  图表")));
    buttons->addWidget(m_chartKind);
    buttons->addWidget(saveChart);

    m_chart = new QChartView(this);
    m_chart->setObjectName(QStringLiteral("rideHistoryChart"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    // Below this height the chart elides its axis labels and titles.
    m_chart->setMinimumHeight(240);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_list);
    split->addWidget(m_chart);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    connect(find, &QPushButton::clicked, this, &RideHistoryTab::search);
    connect(m_elevator, &QLineEdit::returnPressed, this, &RideHistoryTab::search);
    connect(m_number, &QLineEdit::returnPressed, this, &RideHistoryTab::search);
    connect(save, &QPushButton::clicked, this, [this] { exportList(false); });
    connect(tsv, &QPushButton::clicked, this, [this] { exportList(true); });
    connect(saveChart, &QPushButton::clicked, this, &RideHistoryTab::saveChart);
    connect(m_chartKind, qOverload<int>(&QComboBox::currentIndexChanged), this, &RideHistoryTab::drawChart);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &RideHistoryTab::sortByColumn);
    // Rows are read while the list paints; a failure is shown after the painting.
    connect(
        m_model, &RideListModel::readFailed, this,
        [this](const QString& error) { MessageBox::databaseError(this, error); }, Qt::QueuedConnection);
}

RideFilter RideHistoryTab::filter() const
{
    RideFilter f;
    if (m_byDate->isChecked()) {
        f.from = m_from->date();
        f.to = m_to->date();
    }
    f.elevator = optionalNumberFromText(m_elevator->text());
    f.number = optionalNumberFromText(m_number->text());
    if (m_operation->currentIndex() > 0)
        f.operation = m_operation->currentText();
    return f;
}

void RideHistoryTab::search()
{
    const RideFilter f = filter();
    const QString refused = RideHistory::validateFilter(f);
    if (!refused.isEmpty()) {
        MessageBox::information(this, kNotice, refused);
        return;
    }
    QString error;
    if (!m_model->show(f, m_model->orderBy(), m_model->ascending(), &error))
        MessageBox::databaseError(this, error);
    m_count->setText(QStringLiteral("共%1条").arg(m_model->rideCount()));
    drawChart();
}

void RideHistoryTab::sortByColumn(int column)
{
    bool& ascending = m_context.session.sortAscending;
    QString error;
    if (!m_model->show(m_model->filter(), RideHistory::Column(column), ascending, &error)) {
        MessageBox::databaseError(this, error);
        return;
    }
    ListSort::showSortIndicator(m_list, column, ascending);
    ascending = !ascending;
}

void RideHistoryTab::exportList(bool tsv)
{
    QString message;
    QString error;
    if (RideHistory::exportList(
            m_model->filter(), m_model->orderBy(), m_model->ascending(), tsv, QString(), &message, &error))
        MessageBox::information(this, kNotice, message);
    else
        MessageBox::warning(this, kNotice, error);
}

void RideHistoryTab::drawChart()
{
    QString error;
    QChart* chart
        = RideCharts::build(RideCharts::Kind(m_chartKind->currentIndex()), m_model->filter(), &error);
    if (!chart) {
        MessageBox::databaseError(this, error);
        return;
    }
    QChart* old = m_chart->chart();
    m_chart->setChart(chart);
    delete old;
}

void RideHistoryTab::saveChart()
{
    const QString path = RideCharts::pathNextToDatabase();
    QString error;
    if (RideCharts::savePng(
            RideCharts::Kind(m_chartKind->currentIndex()), m_model->filter(), path, QSize(1200, 700), &error))
        MessageBox::information(this, kNotice, QStringLiteral("图表保存成功!\n") + path);
    else
        MessageBox::warning(this, kNotice, error);
}
