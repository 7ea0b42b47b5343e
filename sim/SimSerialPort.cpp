#include "SimSerialPort.h"

#include "InProcessIssuer.h"
#include "issuer/EventWait.h"

SimSerialPort::~SimSerialPort()
{
    close();
}

bool SimSerialPort::open(const QString& name)
{
    InProcessIssuer* issuer = InProcessIssuer::find(name);
    m_failure = !issuer ? PortOpenFailure::Missing : PortOpenFailure::Busy;
    if (!issuer || issuer->m_openPort) // like a device node: one user at a time
        return false;
    m_failure = PortOpenFailure::None;
    m_issuer = issuer;
    m_issuer->m_openPort = this;
    ++m_issuer->m_opens;
    m_input.clear();
    m_issuer->m_line.takeArrived(IssuerLine::steadyNow()); // sent while nobody listened: lost
    return true;
}

bool SimSerialPort::setLineSettings()
{
    return m_issuer && !m_issuer->m_settingsRefused;
}

void SimSerialPort::clear()
{
    takeArrived();
    m_input.clear(); // bytes still on their way arrive later, as on a real line
}

qint64 SimSerialPort::write(const QByteArray& bytes)
{
    if (!m_issuer)
        return -1;
    m_issuer->m_line.send(bytes, IssuerLine::steadyNow());
    return bytes.size();
}

bool SimSerialPort::waitForBytes(qint64 count, int timeoutMs)
{
    if (!m_issuer)
        return false;
    const qint64 deadline = IssuerLine::steadyNow() + timeoutMs * 1000000LL;
    for (;;) {
        takeArrived();
        if (m_input.size() >= count)
            return true;
        const qint64 now = IssuerLine::steadyNow();
        if (now >= deadline || !m_issuer)
            return false;
        const qint64 arrival = m_issuer->m_line.arrivalOf(int(count - m_input.size()));
        const qint64 until = arrival < 0 ? deadline : std::min(arrival, deadline);
        PauseWithEvents(int((until - now + 999999) / 1000000)); // whole milliseconds, rounded up
    }
}

qint64 SimSerialPort::bytesAvailable()
{
    takeArrived();
    return m_input.size();
}

QByteArray SimSerialPort::read(qint64 maxBytes)
{
    takeArrived();
    const QByteArray bytes = m_input.left(int(maxBytes));
    m_input.remove(0, bytes.size());
    return bytes;
}

void SimSerialPort::close()
{
    if (!m_issuer)
        return;
    // What the device still sends goes on: it reaches whoever opens the line next.
    m_issuer->m_openPort = nullptr;
    m_issuer = nullptr;
    m_input.clear();
}

void SimSerialPort::takeArrived()
{
    if (m_issuer)
        m_input += m_issuer->m_line.takeArrived(IssuerLine::steadyNow());
}
