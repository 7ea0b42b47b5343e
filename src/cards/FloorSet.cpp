#include "cards/FloorSet.h"

int FloorStringIndex(int position)
{
    return 8 * ((position - 1) / 8) + 7 - (position - 1) % 8;
}

bool FloorSet::has(int position) const
{
    return position >= 1 && position <= Positions && (m_bits >> (position - 1)) & 1U;
}

void FloorSet::set(int position, bool open)
{
    if (position < 1 || position > Positions)
        return;
    const quint64 bit = quint64(1) << (position - 1);
    m_bits = open ? m_bits | bit : m_bits & ~bit;
}

QString FloorSet::text() const
{
    QString text(Positions, QLatin1Char('0'));
    for (int p = 1; p <= Positions; ++p)
        if (has(p))
            text[FloorStringIndex(p)] = QLatin1Char('1');
    return text;
}

FloorSet FloorSet::fromLooseText(const QString& text)
{
    FloorSet set;
    for (int p = 1; p <= Positions; ++p) {
        const int i = FloorStringIndex(p);
        set.set(p, i < text.size() && text.at(i) == QLatin1Char('1'));
    }
    return set;
}

std::optional<FloorSet> FloorSet::fromText(const QString& text)
{
    if (text.size() != Positions)
        return std::nullopt;
    FloorSet set;
    for (int p = 1; p <= Positions; ++p) {
        const QChar c = text.at(FloorStringIndex(p));
        if (c != QLatin1Char('0') && c != QLatin1Char('1'))
            return std::nullopt;
        set.set(p, c == QLatin1Char('1'));
    }
    return set;
}
