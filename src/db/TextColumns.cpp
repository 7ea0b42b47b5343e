#include "db/TextColumns.h"

#include "cards/DateTimeText.h"

#include <QRegularExpression>

namespace {

// The empty text is no value (a null date, time or moment); another text must parse.
template <typename T> bool readValid(const QString& text, T& value, T (*parse)(const QString&))
{
    if (text.trimmed().isEmpty()) {
        value = T();
        return true;
    }
    const T parsed = parse(text);
    if (!parsed.isValid())
        return false;
    value = parsed;
    return true;
}

} // namespace

namespace Db {

QString unreadableText(const QString& column, const QString& text)
{
    return QStringLiteral("数据库中“%1”的值“%2”无法读取").arg(column, text);
}

QString holdsNumber(const QString& column)
{
    return QStringLiteral("ltrim(trim(%1), '0') = ?").arg(quoted(column));
}

namespace Text {

    QString of(int value)
    {
        return QString::number(value);
    }

    bool read(const QString& text, int& value)
    {
        static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,9}$"));
        const QString t = text.trimmed();
        // A column an upgrade added holds the empty text: the field keeps its default.
        if (t.isEmpty())
            return true;
        if (!number.match(t).hasMatch())
            return false;
        value = t.toInt();
        return true;
    }

    QString of(qint64 value)
    {
        return QString::number(value);
    }

    bool read(const QString& text, qint64& value)
    {
        static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,18}$"));
        const QString t = text.trimmed();
        if (t.isEmpty())
            return true;
        if (!number.match(t).hasMatch())
            return false;
        value = t.toLongLong();
        return true;
    }

    QString of(const QDate& value)
    {
        return DateText(value);
    }

    bool read(const QString& text, QDate& value)
    {
        return readValid(text, value, ParseDateText);
    }

    QString of(const QTime& value)
    {
        return TimeText(value);
    }

    bool read(const QString& text, QTime& value)
    {
        return readValid(text, value, ParseTimeText);
    }

    QString of(const QDateTime& value)
    {
        return SecondText(value);
    }

    bool read(const QString& text, QDateTime& value)
    {
        return readValid(text, value, ParseMomentText);
    }

    QString of(const Weekdays& value)
    {
        QString text;
        for (const bool day : value)
            text.prepend(QLatin1Char(day ? '1' : '0'));
        return text;
    }

    bool read(const QString& text, Weekdays& value)
    {
        static const QRegularExpression days(QStringLiteral("^([01]{7})?$"));
        if (!days.match(text).hasMatch())
            return false;
        for (int i = 0; i < 7; ++i)
            value[size_t(i)] = !text.isEmpty() && text.at(6 - i) == QLatin1Char('1');
        return true;
    }

} // namespace Text

} // namespace Db
