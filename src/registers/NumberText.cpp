#include "registers/NumberText.h"

#include <QRegularExpression>

namespace {

qint64 digitsValue(const QString& text, int maxDigits)
{
    static const QRegularExpression number(QStringLiteral("^-?([0-9]+)$"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = number.match(t);
    if (!m.hasMatch() || m.capturedLength(1) > maxDigits)
        return kNotANumber;
    return t.toLongLong();
}

} // namespace

int numberFromText(const QString& text)
{
    return int(digitsValue(text, 9));
}

qint64 longNumberFromText(const QString& text)
{
    return digitsValue(text, 18);
}

std::optional<int> optionalNumberFromText(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return numberFromText(text);
}

QString numberText(const std::optional<int>& number)
{
    return number ? QString::number(*number) : QString();
}

QString numberText(const std::optional<qint64>& number)
{
    return number ? QString::number(*number) : QString();
}

std::optional<qint64> optionalLongNumberFromText(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return longNumberFromText(text);
}
