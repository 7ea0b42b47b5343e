#pragma once
// Dates and times as the database and the controls keep them: "yyyy-MM-dd" and "HH:mm:ss".

#include <QDate>
#include <QTime>

// A date text "yyyy-MM-dd"; unpadded parts ("2007-6-5") and "/" as separator are read too.
// Returns an invalid date when the text is not a date.
QDate ParseDateText(const QString& text);
// A time text "HH:mm:ss" or "HH:mm"; unpadded parts are read too. Returns an invalid time when
// the text is not a time.
QTime ParseTimeText(const QString& text);
// "yyyy-MM-dd" and "HH:mm:ss"; the empty text for an invalid date or time.
QString DateText(const QDate& date);
QString TimeText(const QTime& time);
