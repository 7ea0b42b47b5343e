#pragma once
// The charts of the ride history: rides per day, by hour of day, per elevator, and the owners
// with and without a ride in the range. The numbers are the register's statistics of the
// list's filter; a chart is drawn here and nowhere else, in the window and into a PNG file.

#include "registers/RideHistory.h"

#include <QSize>
#include <QString>
#include <QStringList>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace RideCharts {

enum Kind { PerDay, PerHour, PerElevator, IdleOwners };
// The chooser's captions in Kind order: "每日乘梯次数", "各时段乘梯次数", "各电梯乘梯次数", "无乘梯业主".
QStringList kindNames();
// The word the CLI takes for a kind ("day", "hour", "elevator"); false for another.
bool kindFromWord(const QString& word, Kind* kind);

// The chart of the rides the filter covers; nullptr with *error when the register cannot be
// read. The caller owns the chart.
QChart* build(Kind kind, const RideFilter& filter, QString* error = nullptr);

// Draws the chart anew at this size into a PNG file; false with *error
// ("无法写入文件：<path>（<cause>）" or the register's error).
bool savePng(Kind kind, const RideFilter& filter, const QString& path, QSize size = QSize(1200, 700),
    QString* error = nullptr);

// Where the window saves a chart: "乘梯图表<time>.png" next to the database.
QString pathNextToDatabase();

} // namespace RideCharts
