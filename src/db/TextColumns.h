#pragma once
// A register's table read into the typed fields of its record and written back: one list pairs
// each TEXT column with its field and says how the value is kept as text, so that the column
// list of a query, the reading of its rows and the writing of a row cannot drift apart, and a
// value is kept as the same text whoever writes it.

#include "cards/Records.h"
#include "db/Database.h"

#include <QSqlQuery>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace Db {

// How a value is kept as text. read() returns false, value unchanged, when the text does not
// hold a value of its kind.
namespace Text {
    inline QString of(const QString& value)
    {
        return value.isNull() ? QStringLiteral("") : value;
    }
    inline bool read(const QString& text, QString& value)
    {
        value = text;
        return true;
    }
    // Decimal; blanks around the digits are allowed when reading, and the empty text leaves
    // the value as it is.
    QString of(int value);
    bool read(const QString& text, int& value);
    QString of(qint64 value);
    bool read(const QString& text, qint64& value);
    // The 64 "0"/"1" of the owner table.
    inline QString of(const FloorSet& value)
    {
        return value.text();
    }
    inline bool read(const QString& text, FloorSet& value)
    {
        const std::optional<FloorSet> set = FloorSet::fromText(text);
        if (set)
            value = *set;
        return set.has_value();
    }
    // Seven "0"/"1", Sunday first and Monday last; the empty text is no day.
    QString of(const Weekdays& value);
    bool read(const QString& text, Weekdays& value);
    // "yyyy-MM-dd"; "yyyy/MM/dd" is read too. A null date is the empty text.
    QString of(const QDate& value);
    bool read(const QString& text, QDate& value);
    // "HH:mm:ss". A null time is the empty text.
    QString of(const QTime& value);
    bool read(const QString& text, QTime& value);
    // A clock reading (see ClockReading) "yyyy-MM-dd HH:mm:ss"; "yyyy-MM-dd HH:mm" is read too.
    // An invalid moment is the empty text.
    QString of(const QDateTime& value);
    bool read(const QString& text, QDateTime& value);
    // No value is the empty text (declared after every overload it may use).
    template <typename T> QString of(const std::optional<T>& value)
    {
        return value ? of(*value) : QString();
    }
    template <typename T> bool read(const QString& text, std::optional<T>& value)
    {
        if (text.trimmed().isEmpty()) {
            value.reset();
            return true;
        }
        T v {};
        if (!read(text, v))
            return false;
        value = v;
        return true;
    }
} // namespace Text

template <typename Record> struct TextColumn {
    QString name;
    std::function<QString(const Record&)> write;
    // Empty for a column the record does not read back (one derived from other fields).
    std::function<bool(const QString&, Record&)> read;
    bool kept = false; // a save leaves the column as it is
};

// The columns a save writes, and those a load reads.
template <typename Record>
std::vector<TextColumn<Record>> written(const std::vector<TextColumn<Record>>& columns)
{
    std::vector<TextColumn<Record>> out;
    for (const TextColumn<Record>& c : columns)
        if (!c.kept)
            out.push_back(c);
    return out;
}
template <typename Record>
std::vector<TextColumn<Record>> read(const std::vector<TextColumn<Record>>& columns)
{
    std::vector<TextColumn<Record>> out;
    for (const TextColumn<Record>& c : columns)
        if (c.read)
            out.push_back(c);
    return out;
}

// The column of the field at the end of a path of members (&Owner::limits, &OwnerLimits::useCount).
template <typename Record, typename... Members> TextColumn<Record> column(const char* name, Members... path)
{
    return { QString::fromUtf8(name), [=](const Record& r) { return Text::of((r.*....*path)); },
        [=](const QString& text, Record& r) { return Text::read(text, (r.*....*path)); } };
}

// An on/off column kept as one of two texts; any other text reads as the field's default.
template <typename Record, typename... Members>
TextColumn<Record> flagColumn(const char* name, const char* on, const char* off, Members... path)
{
    return { QString::fromUtf8(name),
        [=](const Record& r) { return QString::fromUtf8((r.*....*path) ? on : off); },
        [=](const QString& text, Record& r) {
            if (text == QString::fromUtf8(on))
                (r.*....*path) = true;
            else if (text == QString::fromUtf8(off))
                (r.*....*path) = false;
            return true;
        } };
}

// A column written from the record but never read into it.
template <typename Record>
TextColumn<Record> writtenColumn(const char* name, std::function<QString(const Record&)> write)
{
    return { QString::fromUtf8(name), std::move(write), {}, false };
}

// A column read into the record that a save leaves as it is.
template <typename Record> TextColumn<Record> keptColumn(TextColumn<Record> column)
{
    column.kept = true;
    return column;
}

// The condition that a column of decimal numbers holds the number bound for it as Text::of gives
// it: "07" and " 7" hold 7, as they read. For the numbers from 1 up.
QString holdsNumber(const QString& column);

// The quoted column names joined by ", ", for the column list of a SELECT.
template <typename Record> QString columnList(const std::vector<TextColumn<Record>>& columns)
{
    QStringList names;
    for (const TextColumn<Record>& c : columns)
        names << quoted(c.name);
    return names.join(QStringLiteral(", "));
}

// The message of a stored text that does not convert.
QString unreadableText(const QString& column, const QString& text);

// Fills the fields from the current row of q, whose values from first on are the columns in
// order (each one read). A text that does not convert leaves its field as it was; the result is
// then false, with *error naming the first such column and its text.
template <typename Record>
bool readColumns(const QSqlQuery& q, const std::vector<TextColumn<Record>>& columns, Record& record,
    QString* error = nullptr, int first = 0)
{
    bool read = true;
    for (int i = 0; i < int(columns.size()); ++i) {
        const TextColumn<Record>& c = columns[size_t(i)];
        const QString text = q.value(first + i).toString();
        if (!c.read(text, record) && read) {
            read = false;
            if (error)
                *error = unreadableText(c.name, text);
        }
    }
    return read;
}

// The texts of the record's columns in order, for the values of an INSERT or UPDATE.
template <typename Record>
QVariantList columnValues(const std::vector<TextColumn<Record>>& columns, const Record& record)
{
    QVariantList values;
    for (const TextColumn<Record>& c : columns)
        values << Text::of(c.write(record));
    return values;
}

} // namespace Db
