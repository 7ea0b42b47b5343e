/*
 * Formats stored workbook numbers: whole numbers as integers, other numbers in their shortest
 * exact form, and serial day numbers as date and time texts from the 1900 or 1904 epoch.
 */
#include "sheets/CellText.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace Sheets {

QString numberText(double value)
{
    // Below 1e15 the whole double fits qint64 exactly, so 1.38e10 prints as "13800000000".
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString serialDateText(double serial, DateParts parts, bool system1904)
{
    // Day 0 of the 1900 system is 1899-12-30 for every date after the sheet's false 1900-02-29.
    const QDate epoch = system1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // Rounds to the nearest second: a serial of 0.5 gives 12:00:00.
    const qint64 seconds = qint64(std::llround(serial * 86400.0));
    const QDateTime at = QDateTime(epoch, QTime(0, 0)).addSecs(seconds);
    switch (parts) {
    case DateParts::Date:
        return at.date().toString(QStringLiteral("yyyy-MM-dd"));
    case DateParts::Time:
        return at.time().toString(QStringLiteral("HH:mm:ss"));
    case DateParts::DateTime:
        break;
    }
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace Sheets
