#pragma once
// Dates and times as the database and the controls keep them: "yyyy-MM-dd" and "HH:mm:ss".

#include <QDate>
#include <QDateTime>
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

// Moments as the ride history keeps them: "yyyy-MM-dd HH:mm" (a controller's clock, to the
// minute) or "yyyy-MM-dd HH:mm:ss". Such a moment is a clock's reading with no time zone: it is
// held as UTC, so that no daylight-saving change of the desk's zone drops or moves one, and so
// that a million of them read and write without a zone lookup each.
// The reading of this clock to the second, held so.
QDateTime ClockReading(const QDateTime& at);
// A clock showing this date and time, held so.
QDateTime ClockReading(const QDate& date, const QTime& time);
// A text of either length with every digit written, else an invalid moment.
QDateTime ParseMomentText(const QString& text);
// "yyyy-MM-dd HH:mm" and "yyyy-MM-dd HH:mm:ss" of the moment's own date and time; empty when it
// is invalid or its year has no four digits.
QString MinuteText(const QDateTime& moment);
QString SecondText(const QDateTime& moment);
