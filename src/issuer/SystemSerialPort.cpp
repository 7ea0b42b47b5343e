#include "issuer/SystemSerialPort.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace {

// The device file behind a port name: "ttyUSB0" is /dev/ttyUSB0, a path is itself. Empty where
// ports are no files (COM3).
QString deviceFile(const QString& portName)
{
#ifdef Q_OS_WIN
    Q_UNUSED(portName);
    return QString();
#else
    return portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
#endif
}

} // namespace

bool SystemSerialPort::open(const QString& name)
{
    m_failure = PortOpenFailure::None;
    m_failureDetail.clear();
    if (name.trimmed().isEmpty()) {
        m_failure = PortOpenFailure::Missing;
        return false;
    }
    m_port.setPortName(name.trimmed());
    if (m_port.open(QIODevice::ReadWrite))
        return true;
    m_failure = failureOf(m_port.error());
    m_failureDetail = m_port.errorString();
    return false;
}

PortOpenFailure SystemSerialPort::failureOf(QSerialPort::SerialPortError error) const
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return PortOpenFailure::Missing;
    case QSerialPort::OpenError: // already open
        return PortOpenFailure::Busy;
    case QSerialPort::UnsupportedOperationError: // the terminal calls are refused
        return PortOpenFailure::NotSerialPort;
    case QSerialPort::PermissionError: {
        // The same error stands for a device in use (its lock file, EBUSY) and for a device
        // this user may not open; a port in use is the usual case.
        const QString location = deviceFile(m_port.portName());
        if (location.isEmpty())
            return PortOpenFailure::Busy;
        const QFileInfo device(location);
        return device.isReadable() && device.isWritable() ? PortOpenFailure::Busy
                                                          : PortOpenFailure::NoPermission;
    }
    default: // a directory, say
        return QFileInfo(deviceFile(m_port.portName())).isDir() ? PortOpenFailure::NotSerialPort
                                                                : PortOpenFailure::Other;
    }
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
