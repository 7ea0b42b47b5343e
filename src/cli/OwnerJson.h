#pragma once
// The owner's limits under the keys of the owner record: UEnable with Times, DisDay, EnWeek,
// EnTime (flg, TStart, TEnd) and Enable. The values are the texts the database keeps ("5",
// "2027-01-31", "0111110" Sunday first, "1", "08:00:00"); a number is read as its text.

#include "cards/Records.h"

#include <QJsonObject>

// A text value; a number is taken as the text it was written as ("2.5" stays "2.5", never
// rounded). Anything else is no text: false with the message.
bool jsonText(const QJsonValue& v, const QString& key, QString* text, QString* error);

// A number key as the registers receive it: the empty text is no value (0 for the owner number,
// which a new owner is then given), a text that is no whole number kNotANumber, which the
// register refuses with the field's range. A key left out keeps the value; false with the
// message for a value that is no text.
bool takeNumber(const QJsonObject& o, const char* key, std::optional<qint64>& value, QString* error);
bool takeNumber(const QJsonObject& o, const char* key, std::optional<int>& value, QString* error);
bool takeNumber(const QJsonObject& o, const char* key, int& value, QString* error);

// Lays the keys the object has over limits, all but Enable (注销 is set by the blacklist alone);
// a key left out keeps its value. False with the message naming the field whose value does not
// convert.
bool takeLimits(const QJsonObject& enable, OwnerLimits& limits, QString* error);
QJsonObject limitsJson(const OwnerLimits& limits);
