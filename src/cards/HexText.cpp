#include "cards/HexText.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// The value of one hex digit, or -1 when the character is not one.
int hexDigitValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// The four bits of each digit 0-F, bit 0 first.
const char* const kNibbleLsbFirst[16] = { "0000", "1000", "0100", "1100", "0010", "1010", "0110", "1110",
    "0001", "1001", "0101", "1101", "0011", "1011", "0111", "1111" };

} // namespace

QString IntToHexText(const QString& decimal, int width, bool* ok)
{
    const QString text = decimal.trimmed();
    const bool negative = text.startsWith(QLatin1Char('-'));
    bool parsed = false;
    qint64 value = (negative ? text.mid(1) : text).toLongLong(&parsed);
    if (parsed && negative)
        value = (width == 2 ? 256 : 65536) - value;
    if (ok)
        *ok = parsed;
    if (!parsed)
        return QString();
    return IntToHex(value, width == 2 ? 2 : 4);
}

QString IntToHex(qint64 value, int width)
{
    const quint64 bits = static_cast<quint64>(value);
    QString hex;
    for (int shift = 4 * (width - 1); shift >= 0; shift -= 4)
        hex += QLatin1Char(kHexDigits[(bits >> shift) & 0xF]);
    return hex;
}

QString ByteToHex(int value)
{
    const QChar digits[2]
        = { QLatin1Char(kHexDigits[(value >> 4) & 0xF]), QLatin1Char(kHexDigits[value & 0xF]) };
    return QString(digits, 2);
}

qint64 HexToInt(const QString& hex)
{
    quint64 value = 0;
    for (const QChar c : hex) {
        const int digit = hexDigitValue(c);
        value = value * 16 + static_cast<quint64>(digit < 0 ? 0 : digit);
    }
    return static_cast<qint64>(value);
}

QString HexToDecText(const QString& hex, bool* ok)
{
    quint64 value = 0;
    int significant = 0;
    for (const QChar c : hex) {
        const int digit = hexDigitValue(c);
        if (digit < 0) {
            if (ok)
                *ok = false;
            return QString();
        }
        if (significant > 0 || digit > 0)
            ++significant;
        value = value * 16 + static_cast<quint64>(digit);
    }
    if (significant > 16) { // does not fit 64 bits
        if (ok)
            *ok = false;
        return QString();
    }
    if (ok)
        *ok = true;
    return QString::number(value);
}

int Hex2ToInt(const QString& text)
{
    return static_cast<int>(HexToInt(text.left(2)));
}

qint64 BitsToInt(const QString& bits)
{
    quint64 value = 0;
    for (int i = 0; i < bits.size() && i < 64; ++i) {
        if (bits.at(i) == QLatin1Char('1'))
            value |= quint64(1) << i;
    }
    return static_cast<qint64>(value);
}

QString HexToBitsLsbFirst(const QString& hex)
{
    QString bits;
    bits.reserve(hex.size() * 4);
    for (int i = hex.size() - 1; i >= 0; --i)
        bits += QLatin1String(kNibbleLsbFirst[qMax(0, hexDigitValue(hex.at(i)))]);
    return bits;
}

QString HexToBitsMsbFirst(const QString& hex)
{
    QString bits;
    bits.reserve(hex.size() * 4);
    for (const QChar c : hex) {
        const int digit = qMax(0, hexDigitValue(c));
        for (int bit = 3; bit >= 0; --bit)
            bits += QLatin1Char((digit >> bit) & 1 ? '1' : '0');
    }
    return bits;
}
