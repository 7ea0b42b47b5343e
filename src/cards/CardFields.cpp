#include "cards/CardFields.h"

#include "cards/CardCheck.h"
#include "cards/HexText.h"

#include <limits>

QString Repeat(char c, int n)
{
    return QString(n, QLatin1Char(c));
}

QString UnusedBlock()
{
    return Repeat('F', 32);
}

QString SettingCheckByte(const QString& hexBytes)
{
    int sum = CardCheck::E;
    for (int i = 0; i + 1 < hexBytes.size(); i += 2)
        sum += Hex2ToInt(hexBytes.mid(i, 2));
    return ByteToHex(sum & 0xFF);
}

QString DateBytes(const QDate& date)
{
    return ByteToHex(date.day()) + ByteToHex(date.month()) + ByteToHex(date.year() % 100);
}

QString YearDigitsByte(const QDate& date)
{
    return IntToHexText(QString::number(date.year()).mid(2, 2), 2);
}

namespace {
QString notANumber(const QString& field, const QString& text)
{
    return QStringLiteral("%1不是有效的数字：“%2”").arg(field, text);
}

QString outOfRange(const QString& field, qint64 max)
{
    return QStringLiteral("%1必须是0到%2之间的整数").arg(field).arg(max);
}

QString lowFirst(quint32 bits)
{
    QString hex;
    for (int shift = 0; shift < 32; shift += 8)
        hex += ByteToHex(static_cast<int>((bits >> shift) & 0xFF));
    return hex;
}
} // namespace

QString CardFields::hex2(const QString& text, const QString& field)
{
    if (!ok())
        return QString();
    bool converted = false;
    const QString hex = IntToHexText(text, 2, &converted);
    if (!converted)
        fail(notANumber(field, text));
    return hex;
}

QString CardFields::hex4(const QString& text, const QString& field)
{
    if (!ok())
        return QString();
    bool converted = false;
    const QString hex = IntToHexText(text, 4, &converted);
    if (!converted)
        fail(notANumber(field, text));
    return hex;
}

QString CardFields::hexDigits(qint64 value, int digits, const QString& field)
{
    if (!ok())
        return QString();
    const qint64 max = (qint64(1) << (4 * digits)) - 1;
    if (value < 0 || value > max) {
        fail(outOfRange(field, max));
        return QString();
    }
    return IntToHex(value, digits);
}

QString CardFields::hex2(qint64 value, const QString& field)
{
    return hexDigits(value, 2, field);
}

QString CardFields::hex4(qint64 value, const QString& field)
{
    return hexDigits(value, 4, field);
}

QString CardFields::hex2(const std::optional<int>& value, const QString& field)
{
    return value ? hex2(qint64(*value), field) : hex2(QString(), field);
}

QString CardFields::hex4(const std::optional<int>& value, const QString& field)
{
    return value ? hex4(qint64(*value), field) : hex4(QString(), field);
}

QString CardFields::int32LowFirst(qint64 value, const QString& field)
{
    if (!ok())
        return QString();
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
        fail(QStringLiteral("%1不是有效的32位整数：“%2”").arg(field).arg(value));
        return QString();
    }
    return lowFirst(static_cast<quint32>(static_cast<qint32>(value)));
}

QString CardFields::uint32LowFirst(qint64 value, const QString& field)
{
    if (!ok())
        return QString();
    if (value < 0 || value > qint64(0xFFFFFFFF)) {
        fail(outOfRange(field, 0xFFFFFFFF));
        return QString();
    }
    return lowFirst(quint32(value));
}

bool CardFields::valid(const QDate& date, const QString& field)
{
    if (ok() && !date.isValid())
        fail(QStringLiteral("%1不是有效的日期（应为yyyy-MM-dd）").arg(field));
    return ok();
}

bool CardFields::valid(const QTime& time, const QString& field)
{
    if (ok() && !time.isValid())
        fail(QStringLiteral("%1不是有效的时间（应为HH:mm:ss）").arg(field));
    return ok();
}

bool CardFields::required(const std::optional<int>& value, const QString& field)
{
    if (ok() && !value)
        fail(QStringLiteral("%1不能为空").arg(field));
    return ok();
}

bool CardFields::chosen(int index, const QString& field)
{
    if (ok() && index < 0)
        fail(QStringLiteral("未选择%1").arg(field));
    return ok();
}

void CardFields::fail(const QString& message)
{
    if (ok())
        m_error = message;
}

bool CardFields::finish(CardImage& built, CardImage& image, QString* error) const
{
    if (!ok()) {
        if (error)
            *error = m_error;
        return false;
    }
    image = std::move(built);
    return true;
}

void FillNumberListBlocks(
    CardFields& fields, const QVector<int>& numbers, const QString& fieldName, CardImage& image)
{
    QString text;
    for (const int number : numbers)
        text += fields.hex4(number, fieldName);
    if (!text.isEmpty() && text.size() <= 352)
        text = text.leftJustified(353, QLatin1Char('F'));
    for (int b = 1; b <= 11; ++b)
        image.blocks[b] = text.mid(32 * (b - 1), 32);
}

QString SettingHeader(
    CardFields& fields, const std::optional<int>& community, const QString& mark, const char* type)
{
    return fields.hex4(community, QStringLiteral("小区号")) + mark + QLatin1String(type);
}

void FillUnusedBlocks(CardImage& image, int first, int last)
{
    for (int b = first; b <= last; ++b)
        image.blocks[b] = UnusedBlock();
}

bool BuildPlainSettingCard(const std::optional<int>& community, const QString& mark, const char* type,
    const QString& tail, CardImage& image, QString* error)
{
    CardFields f;
    CardImage built;
    built.blocks[0] = SettingHeader(f, community, mark, type) + tail;
    FillUnusedBlocks(built, 1, 11);
    return f.finish(built, image, error);
}
