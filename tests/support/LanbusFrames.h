#pragma once
// Reading the frame log of the simulated network module in tests.

#include <QStringList>

// The frames the module received (its replies, logged with "->", left out).
inline QStringList framesOf(const QStringList& log)
{
    QStringList frames;
    for (const QString& line : log)
        if (!line.startsWith(QLatin1String("->")))
            frames << line;
    return frames;
}
