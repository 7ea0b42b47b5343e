#pragma once
// The serial line to the card issuer, as the link needs it. The program talks to a real port
// through SystemSerialPort; tests put a device model behind the same interface.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// Why a port could not be opened.
enum class PortOpenFailure {
    None,
    Missing, // no such port (or no name at all)
    Busy, // another program or transaction holds it
    NotSerialPort, // the name leads to something that is not a serial line
    NoPermission,
    LineSettingsRefused, // it opened but refused 9600 baud, 8 data bits, no parity, 1 stop bit
    Other,
};

class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Opens the port by the name the system gives it ("ttyUSB0", "/dev/ttyUSB0", "COM3", a
    // pseudo-terminal path). Returns false when it cannot be opened.
    virtual bool open(const QString& name) = 0;
    // Why the last open failed, and the system's own words for it (may be empty).
    virtual PortOpenFailure openFailure() const { return PortOpenFailure::Other; }
    virtual QString openFailureDetail() const { return QString(); }
    // 9600 baud, 8 data bits, no parity, one stop bit. Returns false when refused.
    virtual bool setLineSettings() = 0;
    // Discards what has arrived and what waits to be sent.
    virtual void clear() = 0;
    // Sends the bytes in one go; returns the count handed to the line (-1 on failure).
    virtual qint64 write(const QByteArray& bytes) = 0;
    // Waits until at least count bytes have arrived or timeoutMs has passed; returns whether
    // count was reached. Never busy-waits.
    virtual bool waitForBytes(qint64 count, int timeoutMs) = 0;
    virtual qint64 bytesAvailable() = 0;
    // Reads up to maxBytes of what has arrived.
    virtual QByteArray read(qint64 maxBytes) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};

using SerialPortFactory = std::function<std::unique_ptr<SerialPort>()>;

// A new, closed port of the kind the program uses now: the system's serial ports, unless a
// test has put another factory in place.
std::unique_ptr<SerialPort> createSerialPort();
// Replaces the factory; an empty one restores the system's serial ports.
void setSerialPortFactory(SerialPortFactory factory);
