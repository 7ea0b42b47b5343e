#pragma once
// The numeric text helpers every card builder and decoder uses. Card data is upper-case hex
// text, two digits a byte, high nibble first.

#include <QString>

// Decimal text -> 2 or 4 upper-case hex digits; "-n" gives the two's complement, a larger
// value keeps its low 8 or 16 bits. Returns an empty text and sets *ok false when the text
// is not a decimal number.
QString IntToHexText(const QString& decimal, int width, bool* ok = nullptr);
// The low 4 * width bits of a number (two's complement when negative) as width upper-case hex
// digits.
QString IntToHex(qint64 value, int width);
// 0-255 -> 2 upper-case hex digits.
QString ByteToHex(int value);
// Hex text of any length -> integer; characters that are not 1-9, A-F, a-f count 0 but keep
// their place; an empty text gives 0.
qint64 HexToInt(const QString& hex);
// Hex text -> decimal text without leading zeros; empty gives "0". Sets *ok false (and
// returns an empty text) when a character is not a hex digit.
QString HexToDecText(const QString& hex, bool* ok = nullptr);
// HexToInt of the first two characters.
int Hex2ToInt(const QString& text);
// Character i is bit i; "1" sets it.
qint64 BitsToInt(const QString& bits);
// Digits from last to first, each as 4 bits with bit 0 first: "12" -> "01001000".
QString HexToBitsLsbFirst(const QString& hex);
// Digits from first to last, each as 4 bits with bit 3 first: "12" -> "00010010".
QString HexToBitsMsbFirst(const QString& hex);
