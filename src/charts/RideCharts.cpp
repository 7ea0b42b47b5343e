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
#include <QHash>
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

// Days as a line over time: a range of a year has too many days for a bar each. Every day of the
// filter's range is a point, a day without rides at 0, so that the line never bridges a gap; a
// range left open ends at the first or last day with rides.
void addDays(QChart* chart, const Counts& counts, const RideFilter& filter)
{
    QHash<QDate, int> perDay;
    for (const auto& c : counts)
        perDay.insert(QDate::fromString(c.first, Qt::ISODate), c.second);
    const QDate first = filter.from.isValid()
        ? filter.from
        : (counts.isEmpty() ? QDate() : QDate::fromString(counts.first().first, Qt::ISODate));
    const QDate last = filter.to.isValid()
        ? filter.to
        : (counts.isEmpty() ? QDate() : QDate::fromString(counts.last().first, Qt::ISODate));
    auto* series = new QLineSeries;
    series->setName(QStringLiteral("乘梯次数"));
    for (QDate d = first; d.isValid() && d <= last; d = d.addDays(1))
        series->append(double(d.startOfDay().toMSecsSinceEpoch()), perDay.value(d));
    chart->addSeries(series);
    auto* days = new QDateTimeAxis;
    days->setFormat(QStringLiteral("yyyy-MM-dd"));
    days->setTitleText(QStringLiteral("日期"));
    const bool dated = first.isValid() && last.isValid() && first <= last;
    days->setLabelsVisible(dated); // without a range the axis has no dates to show
    if (dated) {
        // A tick a day up to a week, else ticks more than a day apart: no date is shown twice.
        const qint64 span = std::max<qint64>(first.daysTo(last), 1);
        days->setRange(first.startOfDay(), first.addDays(span).startOfDay());
        days->setTickCount(int(std::min<qint64>(span, 7)) + 1);
    }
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
        addDays(chart, counts, filter);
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
