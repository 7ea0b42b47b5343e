/*
 * Serves the issuer model on a pseudo-terminal. Bytes the program writes to the terminal side are
 * read off the master and sent into the IssuerLine. What the line lets arrive is written back to
 * the master when it falls due. A single-shot precise timer is rearmed after every read and every
 * delivery for the line's next arrival time. Nothing flows until start() succeeds, since the read
 * notifier is created there.
 */
#include "PtyIssuerServer.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

PtyIssuerServer::PtyIssuerServer(int baud, int latencyMs, QObject* parent)
    : QObject(parent)
    , m_line(m_model, baud)
{
    m_model.setLatencyMs(latencyMs);
    m_sendTimer.setSingleShot(true);
    m_sendTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_sendTimer, &QTimer::timeout, this, &PtyIssuerServer::sendArrived);
}

PtyIssuerServer::~PtyIssuerServer()
{
    if (m_terminal >= 0)
        ::close(m_terminal);
    if (m_master >= 0)
        ::close(m_master);
}

bool PtyIssuerServer::start(QString* error)
{
    const auto fail = [&](const char* step) {
        if (error)
            *error = QStringLiteral("无法建立伪终端（%1）：%2")
                         .arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return fail("posix_openpt");
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return fail("grantpt");
    const char* name = ::ptsname(m_master);
    if (!name)
        return fail("ptsname");
    m_terminalPath = QString::fromLocal8Bit(name);
    m_terminal = ::open(name, O_RDWR | O_NOCTTY);
    if (m_terminal < 0)
        return fail("open");
    // Raw from the start: no echo, no line editing, even before the program sets its line.
    termios raw {};
    if (::tcgetattr(m_terminal, &raw) != 0)
        return fail("tcgetattr");
    ::cfmakeraw(&raw);
    if (::tcsetattr(m_terminal, TCSANOW, &raw) != 0)
        return fail("tcsetattr");
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyIssuerServer::readFromProgram);
    return true;
}

void PtyIssuerServer::readFromProgram()
{
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        m_line.send(QByteArray(buffer, int(n)), IssuerLine::steadyNow());
    }
    scheduleNextSend();
}

void PtyIssuerServer::sendArrived()
{
    const QByteArray bytes = m_line.takeArrived(IssuerLine::steadyNow());
    if (!bytes.isEmpty() && ::write(m_master, bytes.constData(), size_t(bytes.size())) < 0) {
        // Nobody reads the line and its buffer is full: the bytes are lost, as on a wire.
    }
    scheduleNextSend();
}

void PtyIssuerServer::scheduleNextSend()
{
    const qint64 next = m_line.nextArrival();
    if (next < 0)
        return;
    const qint64 waitNs = std::max<qint64>(0, next - IssuerLine::steadyNow());
    // Nanoseconds are rounded up to whole milliseconds so the timer never fires early: 1,500,000
    // ns waits 2 ms, and 0 fires at once.
    m_sendTimer.start(int((waitNs + 999999) / 1000000));
}
