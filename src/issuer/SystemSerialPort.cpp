#include "issuer/SystemSerialPort.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

bool SystemSerialPort::open(const QString& name)
{
    if (name.trimmed().isEmpty())
        return false;
    m_port.setPortName(name.trimmed());
    return m_port.open(QIODevice::ReadWrite);
}

bool SystemSerialPort::setLineSettings()
{
    return m_port.setBaudRate(QSerialPort::Baud9600) && m_port.setDataBits(QSerialPort::Data8)
        && m_port.setParity(QSerialPort::NoParity) && m_port.setStopBits(QSerialPort::OneStop);
}

void SystemSerialPort::clear()
{
    m_port.clear(QSerialPort::Input);
    m_port.clear(QSerialPort::Output);
}

qint64 SystemSerialPort::write(const QByteArray& bytes)
{
    const qint64 written = m_port.write(bytes);
    m_port.flush(); // hand the frame to the driver now, not at the next event loop turn
    return written;
}

bool SystemSerialPort::waitForBytes(qint64 count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    const auto reached = [&] { return m_port.bytesAvailable() >= count; };
    if (reached() || !m_port.isOpen())
        return reached();
    if (!QCoreApplication::instance()) {
        while (!reached() && !deadline.hasExpired())
            if (!m_port.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                break;
        return reached();
    }
    // A local event loop keeps the window painting while the reply comes in.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&m_port, &QSerialPort::readyRead, &loop, [&] {
        if (reached())
            loop.quit();
    });
    QObject::connect(&m_port, &QSerialPort::errorOccurred, &loop, [&](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::ResourceError) // the device went away
            loop.quit();
    });
    timer.start(static_cast<int>(deadline.remainingTime()));
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return reached();
}

qint64 SystemSerialPort::bytesAvailable()
{
    return m_port.bytesAvailable();
}

QByteArray SystemSerialPort::read(qint64 maxBytes)
{
    return m_port.read(maxBytes);
}

void SystemSerialPort::close()
{
    if (m_port.isOpen())
        m_port.close();
}

bool SystemSerialPort::isOpen() const
{
    return m_port.isOpen();
}
