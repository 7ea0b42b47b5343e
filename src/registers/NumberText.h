#pragma once
// A number typed into an edit or given as a JSON text, as the registers receive it: a text that
// is no whole number becomes kNotANumber, which every range of the registers refuses with the
// register's own message, so the windows and the command line never check on their own.

#include <QString>
#include <QtGlobal>

#include <optional>

inline constexpr int kNotANumber = -1000000;

// Decimal digits with an optional minus sign, blanks around allowed; up to nine digits.
int numberFromText(const QString& text);
// The same with up to eighteen digits (the ride password).
qint64 longNumberFromText(const QString& text);
// No value for the empty text (blanks only), else numberFromText or longNumberFromText.
std::optional<int> optionalNumberFromText(const QString& text);
std::optional<qint64> optionalLongNumberFromText(const QString& text);

// The decimal text of a number as an edit or a list shows it; empty for none.
QString numberText(const std::optional<int>& number);
QString numberText(const std::optional<qint64>& number);
