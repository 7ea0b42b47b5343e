#pragma once
// What the card builders share: the header and filler texts, the setting-card check byte, the
// date and time bytes, and a reader that turns the builders' inputs into hex digits, checks their
// ranges and keeps the first failure as a Chinese message naming its field.

#include "cards/DateTimeText.h"
#include "cards/Records.h"

#include <QStringList>

// Marks of block 0 bytes 2-3.
inline const QString kMarkSettingCard = QStringLiteral("FFDC"); // 65500: setting cards 08 to 19
inline const QString kMarkRecordCard = QStringLiteral("FFE5"); // 65509: cards 20 and 21

// n characters c.
QString Repeat(char c, int n);
// A block that a card does not use: 32 "F".
QString UnusedBlock();
// A flag byte: onByte when set, else offByte.
inline QString FlagByte(bool set, const char* onByte, const char* offByte)
{
    return QLatin1String(set ? onByte : offByte);
}
// The check byte closing a group of setting-card bytes given as hex text (two digits a byte):
// (sum of the bytes + E) mod 256, as two hex digits.
QString SettingCheckByte(const QString& hexBytes);

// Day, month and year mod 100 of the date, two hex digits each.
QString DateBytes(const QDate& date);

// The year byte of the elevator number and time cards: the third and fourth characters of the
// decimal year read as a number (2017 gives 11 hex, 1999 gives 63).
QString YearDigitsByte(const QDate& date);

// Turns the inputs of one builder into hex digits and checks them. After the first failure every
// later call returns an empty text and the message stays that of the first failure, which names
// its field.
class CardFields {
public:
    // The decimal text as 2 or 4 hex digits (IntToHexText), for inputs kept as typed (a room
    // number, a floor name); field names the input in messages.
    QString hex2(const QString& text, const QString& field);
    QString hex4(const QString& text, const QString& field);
    // The value as 2 or 4 hex digits; fails when it does not fit.
    QString hex2(qint64 value, const QString& field);
    QString hex4(qint64 value, const QString& field);
    // No value fails as an empty text does.
    QString hex2(const std::optional<int>& value, const QString& field);
    QString hex4(const std::optional<int>& value, const QString& field);
    // A signed 32-bit number as four bytes, lowest first.
    QString int32LowFirst(qint64 value, const QString& field);
    // An unsigned 32-bit number (0 to 4294967295) as four bytes, lowest first.
    QString uint32LowFirst(qint64 value, const QString& field);
    // Fails unless the date or time is valid.
    bool valid(const QDate& date, const QString& field);
    bool valid(const QTime& time, const QString& field);
    // Fails unless the number is given.
    bool required(const std::optional<int>& value, const QString& field);
    // Fails unless a chooser has an item chosen (index >= 0).
    bool chosen(int index, const QString& field);
    // Records a failure of its own.
    void fail(const QString& message);

    bool ok() const { return m_error.isEmpty(); }
    // On success moves built into image and returns true; otherwise leaves image alone, sets
    // *error and returns false.
    bool finish(CardImage& built, CardImage& image, QString* error) const;

private:
    QString hexDigits(qint64 value, int digits, const QString& field);
    QString m_error;
};

// hex4 of the community number followed by the mark and the type code: the first ten digits of
// a setting card's block 0. The community number is the settings' or the factory setting card's.
QString SettingHeader(
    CardFields& fields, const std::optional<int>& community, const QString& mark, const char* type);

// Blocks 1 to 11 of a list card: hex4 of every number joined in list order, then F up to 353
// digits when the text holds at most 352, cut into 32-digit blocks (at most 88 numbers are
// carried; an empty list leaves the blocks empty). Shared by the owner blacklist and property
// cancel cards; fieldName names a number in messages.
void FillNumberListBlocks(
    CardFields& fields, const QVector<int>& numbers, const QString& fieldName, CardImage& image);

// Sets blocks first to last of the image to UnusedBlock().
void FillUnusedBlocks(CardImage& image, int first, int last);
// A setting card whose blocks 1 to 11 are unused: block 0 is SettingHeader + tail. Returns
// false with the message when the community number does not convert; image is then unchanged.
bool BuildPlainSettingCard(const std::optional<int>& community, const QString& mark, const char* type,
    const QString& tail, CardImage& image, QString* error);
