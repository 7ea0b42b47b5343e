/*
 * Reads a date from text. For example, "2007/6/5" becomes "2007-6-5", which splits into three
 * numbers and gives 5 June 2007. Any other shape, or a part that is not a number, gives an invalid
 * QDate.
 */
#include "app/DateText.h"

#include <QStringList>

QDate dateFromText(const QString& text)
{
    QString normal = text.trimmed();
    normal.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QStringList parts = normal.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return QDate();
    bool okYear = false, okMonth = false, okDay = false;
    const int year = parts.at(0).toInt(&okYear);
    const int month = parts.at(1).toInt(&okMonth);
    const int day = parts.at(2).toInt(&okDay);
    if (!okYear || !okMonth || !okDay)
        return QDate();
    return QDate(year, month, day);
}
