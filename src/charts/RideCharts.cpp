#include "charts/RideCharts.h"

#include "registers/ListExport.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QValueAxis>

#include <algorithm>

namespace {

using Counts = QVector<QPair<QString, int>>;

QValueAxis* countAxis(const Counts& counts)
{
    int most = 0;
    for (const auto& c : counts)
        most = std::max(most, c.second);
    auto* axis = new QValueAxis;
    const int top = std::max(most, 1);
    axis->setRange(0, top);
    axis->setLabelFormat(QStringLiteral("%d"));
    // Whole numbers only: a tick for each count up to five, else rounded steps.
    if (top <= 5)
        axis->setTickCount(top + 1);
    else
        axis->applyNiceNumbers();
    axis->setTitleText(QStringLiteral("乘梯次数"));
    return axis;
}

// Days as a line over time: a range of a year has too many days for a bar each.
void addDays(QChart* chart, const Counts& counts)
{
    auto* series = new QLineSeries;
    series->setName(QStringLiteral("乘梯次数"));
    for (const auto& c : counts)
        series->append(
            double(QDate::fromString(c.first, Qt::ISODate).startOfDay().toMSecsSinceEpoch()), c.second);
    chart->addSeries(series);
    auto* days = new QDateTimeAxis;
    days->setFormat(QStringLiteral("yyyy-MM-dd"));
    days->setTitleText(QStringLiteral("日期"));
    days->setLabelsVisible(!counts.isEmpty()); // without a ride the axis has no dates to show
    chart->addAxis(days, Qt::AlignBottom);
    series->attachAxis(days);
    QValueAxis* rides = countAxis(counts);
    chart->addAxis(rides, Qt::AlignLeft);
    series->attachAxis(rides);
}

void addBars(QChart* chart, const Counts& counts, const QString& groupTitle)
{
    auto* set = new QBarSet(QStringLiteral("乘梯次数"));
    QStringList groups;
    for (const auto& c : counts) {
        groups << c.first;
        *set << c.second;
    }
    auto* series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto* axis = new QBarCategoryAxis;
    axis->append(groups);
    axis->setTitleText(groupTitle);
    chart->addAxis(axis, Qt::AlignBottom);
    series->attachAxis(axis);
    QValueAxis* rides = countAxis(counts);
    chart->addAxis(rides, Qt::AlignLeft);
    series->attachAxis(rides);
}

void addIdleOwners(QChart* chart, int idle, int owners)
{
    auto* series = new QPieSeries;
    series->append(QStringLiteral("有乘梯 %1").arg(owners - idle), owners - idle);
    series->append(QStringLiteral("无乘梯 %1").arg(idle), idle);
    series->setLabelsVisible(true);
    chart->addSeries(series);
}

QString rangeText(const RideFilter& filter)
{
    const QString from = filter.from.isValid() ? filter.from.toString(Qt::ISODate) : QStringLiteral("最早");
    const QString to = filter.to.isValid() ? filter.to.toString(Qt::ISODate) : QStringLiteral("最近");
    return from + QStringLiteral(" 至 ") + to;
}

} // namespace

namespace RideCharts {

QStringList kindNames()
{
    return { QStringLiteral("每日乘梯次数"), QStringLiteral("各时段乘梯次数"),
        QStringLiteral("各电梯乘梯次数"), QStringLiteral("无乘梯业主") };
}

bool kindFromWord(const QString& word, Kind* kind)
{
    RideHistory::GroupBy by;
    if (!RideHistory::groupByName(word, &by))
        return false;
    *kind = by == RideHistory::GroupBy::Day ? PerDay
        : by == RideHistory::GroupBy::Hour  ? PerHour
                                            : PerElevator;
    return true;
}

QChart* build(Kind kind, const RideFilter& filter, QString* error)
{
    Counts counts;
    QVector<QPair<QString, QString>> idle;
    int owners = 0;
    bool read = false;
    switch (kind) {
    case PerDay:
        read = RideHistory::stats(filter, RideHistory::GroupBy::Day, counts, error);
        break;
    case PerHour:
        read = RideHistory::stats(filter, RideHistory::GroupBy::Hour, counts, error);
        break;
    case PerElevator:
        read = RideHistory::stats(filter, RideHistory::GroupBy::Elevator, counts, error);
        break;
    case IdleOwners:
        read = RideHistory::idleOwners(filter, idle, &owners, error);
        break;
    }
    if (!read)
        return nullptr;
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(
        kindNames().value(kind) + QStringLiteral("（") + rangeText(filter) + QStringLiteral("）"));
    chart->legend()->setVisible(kind == IdleOwners);
    if (kind == PerDay)
        addDays(chart, counts);
    else if (kind == PerHour)
        addBars(chart, counts, QStringLiteral("时"));
    else if (kind == PerElevator)
        addBars(chart, counts, QStringLiteral("电梯编号"));
    else
        addIdleOwners(chart, int(idle.size()), owners);
    return chart;
}

bool savePng(Kind kind, const RideFilter& filter, const QString& path, QSize size, QString* error)
{
    QChart* chart = build(kind, filter, error);
    if (!chart)
        return false;
    QGraphicsScene scene; // owns the chart from here on
    scene.addItem(chart);
    chart->setGeometry(0, 0, size.width(), size.height());
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    painter.end();
    if (image.save(path, "PNG"))
        return true;
    if (error) {
        const QFileInfo target(path);
        const QString cause
            = target.absoluteDir().exists() ? QStringLiteral("没有写入权限") : QStringLiteral("文件夹不存在");
        *error = QStringLiteral("无法写入文件：%1（%2）").arg(path, cause);
    }
    return false;
}

QString pathNextToDatabase()
{
    return ListExport::pathNextToDatabase(QStringLiteral("乘梯图表"), QStringLiteral("png"));
}

} // namespace RideCharts
