#include "cli/OwnerJson.h"

#include "db/TextColumns.h"
#include "registers/NumberText.h"

#include <limits>

#include <QLocale>

bool jsonText(const QJsonValue& v, const QString& key, QString* text, QString* error)
{
    if (v.isDouble()) {
        *text = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        return true;
    }
    if (v.isString() || v.isUndefined()) {
        *text = v.toString();
        return true;
    }
    *error = QStringLiteral("“%1”必须是文本或数字!").arg(key);
    return false;
}

namespace {

// The text of the key: false when the object lacks the key (text untouched) or its value is no
// text (with the message in *error, which is then set).
bool keyText(const QJsonObject& o, const QString& key, QString* text, QString* error)
{
    return o.contains(key) && jsonText(o.value(key), key, text, error);
}

int narrowed(qint64 value)
{
    return value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max() ? kNotANumber
                                                                                              : int(value);
}

} // namespace

bool takeNumber(const QJsonObject& o, const char* key, std::optional<qint64>& value, QString* error)
{
    const QString k = QString::fromLatin1(key);
    QString text;
    if (!keyText(o, k, &text, error))
        return !o.contains(k);
    value = optionalLongNumberFromText(text);
    return true;
}

bool takeNumber(const QJsonObject& o, const char* key, std::optional<int>& value, QString* error)
{
    std::optional<qint64> wide = value;
    if (!takeNumber(o, key, wide, error))
        return false;
    value = wide ? std::optional<int>(narrowed(*wide)) : std::nullopt;
    return true;
}

bool takeNumber(const QJsonObject& o, const char* key, int& value, QString* error)
{
    std::optional<qint64> wide = value;
    if (!takeNumber(o, key, wide, error))
        return false;
    value = narrowed(wide.value_or(0));
    return true;
}

namespace {

// Sets field from the key's text when the object has it; false with the message made from
// refusal (%1 the text) when the text does not convert.
template <typename T>
bool take(const QJsonObject& o, const char* key, T& field, const QString& refusal, QString* error)
{
    const QString k = QString::fromLatin1(key);
    QString text;
    if (!keyText(o, k, &text, error))
        return !o.contains(k);
    if (Db::Text::read(text, field))
        return true;
    *error = refusal.arg(text);
    return false;
}

// A count that is no whole number ("2.5") becomes -1, which the register refuses with the
// count's range, as it does any count out of range.
bool takeCount(const QJsonObject& o, std::optional<int>& count, QString* error)
{
    if (!take(o, "Times", count, QString(), error))
        count = -1;
    return true;
}

bool takeFlag(const QJsonObject& o, const char* key, const char* field, bool& value, QString* error)
{
    const QString k = QString::fromLatin1(key);
    QString text;
    if (!keyText(o, k, &text, error))
        return !o.contains(k);
    if (text != QLatin1String("0") && text != QLatin1String("1")) {
        *error = QStringLiteral("%1必须是0或1!").arg(QString::fromUtf8(field));
        return false;
    }
    value = text == QLatin1String("1");
    return true;
}

QString flag(bool on)
{
    return QLatin1String(on ? "1" : "0");
}

} // namespace

bool takeLimits(const QJsonObject& enable, OwnerLimits& l, QString* error)
{
    const QJsonObject window = enable.value(QStringLiteral("EnTime")).toObject();
    return takeCount(enable, l.useCount, error)
        && take(enable, "DisDay", l.validUntil, QStringLiteral("截止日期“%1”不是有效的日期!"), error)
        && take(enable, "EnWeek", l.weekdays, QStringLiteral("星期限制必须是7位0/1字符!"), error)
        && takeFlag(window, "flg", "时段标志", l.timeWindow.enabled, error)
        && take(window, "TStart", l.timeWindow.start, QStringLiteral("起始时间“%1”不是有效的时间(时:分:秒)!"),
            error)
        && take(
            window, "TEnd", l.timeWindow.end, QStringLiteral("截止时间“%1”不是有效的时间(时:分:秒)!"), error);
}

QJsonObject limitsJson(const OwnerLimits& l)
{
    const QJsonObject window { { "flg", flag(l.timeWindow.enabled) },
        { "TStart", Db::Text::of(l.timeWindow.start) }, { "TEnd", Db::Text::of(l.timeWindow.end) } };
    return { { "DisDay", Db::Text::of(l.validUntil) }, { "Times", Db::Text::of(l.useCount) },
        { "EnWeek", Db::Text::of(l.weekdays) }, { "EnTime", window }, { "Enable", flag(l.active) } };
}
