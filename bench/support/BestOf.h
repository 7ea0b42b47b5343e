#pragma once
// The best of several measurements: time the program itself loses shows in every run, a busy
// machine only in some.

#include <QElapsedTimer>

#include <algorithm>
#include <functional>

// The smallest value measure returns in runs calls (at least one).
inline double bestOf(int runs, const std::function<double()>& measure)
{
    double best = measure();
    for (int i = 1; i < runs; ++i)
        best = std::min(best, measure());
    return best;
}

// The wall time of one call of action, in seconds; *ok turns false when the action fails.
inline double secondsOf(const std::function<bool()>& action, bool* ok)
{
    QElapsedTimer timer;
    timer.start();
    *ok = action() && *ok;
    return timer.nsecsElapsed() / 1e9;
}
