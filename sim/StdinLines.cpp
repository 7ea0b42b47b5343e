/*
 * Reads stdin whenever the notifier fires and collects bytes until a newline. Each trimmed UTF-8
 * line goes to the handler; a partial line waits in m_pending.
 */
#include "StdinLines.h"

#include <QCoreApplication>

#include <unistd.h>

StdinLines::StdinLines(std::function<bool(const QString&)> handler)
    : m_handler(std::move(handler))
    , m_notifier(STDIN_FILENO, QSocketNotifier::Read)
{
    QObject::connect(&m_notifier, &QSocketNotifier::activated, &m_notifier, [this] { readable(); });
}

void StdinLines::readable()
{
    char buffer[1024];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // End of input or a read error disables the notifier so it stops firing, while the event loop
    // keeps running.
    if (n <= 0) {
        m_notifier.setEnabled(false);
        return;
    }
    m_pending.append(buffer, int(n));
    int end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
        m_pending.remove(0, end + 1);
        if (!m_handler(line)) {
            QCoreApplication::quit();
            return;
        }
    }
}
