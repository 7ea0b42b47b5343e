#include "cards/DateTimeText.h"

#include <QRegularExpression>

QDate ParseDateText(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return QDate();
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QTime ParseTimeText(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return QTime();
    return QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QString DateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString TimeText(const QTime& time)
{
    return time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : QString();
}

namespace {

// The value of the count digits of text from at; -1 when one of them is no digit.
int digitsAt(const QString& text, int at, int count)
{
    int value = 0;
    for (int i = at; i < at + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

QString momentText(const QDateTime& moment, bool seconds)
{
    int year = 0, month = 0, day = 0;
    moment.date().getDate(&year, &month, &day);
    if (!moment.isValid() || year < 1 || year > 9999)
        return QString();
    const QTime t = moment.time();
    // Digit by digit, as they are read.
    QString text = seconds ? QStringLiteral("0000-00-00 00:00:00") : QStringLiteral("0000-00-00 00:00");
    QChar* digits = text.data();
    const auto put = [digits](int at, int count, int value) {
        for (int i = at + count - 1; i >= at; --i, value /= 10)
            digits[i] = QChar(u'0' + value % 10);
    };
    put(0, 4, year);
    put(5, 2, month);
    put(8, 2, day);
    put(11, 2, t.hour());
    put(14, 2, t.minute());
    if (seconds)
        put(17, 2, t.second());
    return text;
}

} // namespace

QDateTime ClockReading(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC);
}

QDateTime ClockReading(const QDateTime& at)
{
    const QTime t = at.time();
    return ClockReading(at.date(), QTime(t.hour(), t.minute(), t.second()));
}

QDateTime ParseMomentText(const QString& text)
{
    // Digit by digit: a parse by format costs tens of microseconds a moment.
    const bool seconds = text.size() == 19;
    if (text.size() != 16 && !seconds)
        return QDateTime();
    const auto at = [&text](int i, char c) { return text.at(i) == QLatin1Char(c); };
    if (!at(4, '-') || !at(7, '-') || !at(10, ' ') || !at(13, ':') || (seconds && !at(16, ':')))
        return QDateTime();
    const int parts[] = { digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2),
        digitsAt(text, 11, 2), digitsAt(text, 14, 2), seconds ? digitsAt(text, 17, 2) : 0 };
    for (const int part : parts)
        if (part < 0)
            return QDateTime();
    const QDate date(parts[0], parts[1], parts[2]);
    const QTime time(parts[3], parts[4], parts[5]);
    return date.isValid() && time.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
}

QString MinuteText(const QDateTime& moment)
{
    return momentText(moment, false);
}

QString SecondText(const QDateTime& moment)
{
    return momentText(moment, true);
}
