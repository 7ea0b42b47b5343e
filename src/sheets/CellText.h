#pragma once
// How a workbook's stored values become the texts a reader gives.

#include <QString>

namespace Sheets {

// A whole number without a decimal point or exponent ("13800000000", not "1.38E+10"); any other
// number as short as it reads back exactly.
QString numberText(double value);

// What a date format shows of a serial day number.
enum class DateParts { Date, Time, DateTime };
// The serial day number (day 1 is 1900-01-01, or 1904-01-02 in a workbook of the 1904 system)
// as "yyyy-MM-dd", "HH:mm:ss" or both.
QString serialDateText(double serial, DateParts parts, bool system1904 = false);

} // namespace Sheets
