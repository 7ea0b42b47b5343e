#pragma once
// Command lines on standard input, handed one at a time to a handler while the event loop
// runs. A handler returning false ends the program (quit); a closed input is left alone, so
// that a simulator keeps serving until it is stopped.

#include <QByteArray>
#include <QSocketNotifier>

#include <functional>

class StdinLines {
public:
    explicit StdinLines(std::function<bool(const QString&)> handler);

private:
    void readable();

    std::function<bool(const QString&)> m_handler;
    QSocketNotifier m_notifier;
    QByteArray m_pending;
};
