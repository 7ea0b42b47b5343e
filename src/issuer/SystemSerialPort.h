/*
 * Adapts QSerialPort to the SerialPort interface and records why the last open failed, so the link
 * can explain it.
 */
#pragma once
// The system's serial ports through QSerialPort.

#include "issuer/SerialPort.h"

#include <QSerialPort>

class SystemSerialPort : public SerialPort {
public:
    bool open(const QString& name) override;
    PortOpenFailure openFailure() const override { return m_failure; }
    QString openFailureDetail() const override { return m_failureDetail; }
    bool setLineSettings() override;
    void clear() override;
    qint64 write(const QByteArray& bytes) override;
    bool waitForBytes(qint64 count, int timeoutMs) override;
    qint64 bytesAvailable() override;
    QByteArray read(qint64 maxBytes) override;
    void close() override;
    bool isOpen() const override;

private:
    // Maps a QSerialPort open error to a PortOpenFailure, looking at the device file to tell a
    // busy port from a forbidden one.
    PortOpenFailure failureOf(QSerialPort::SerialPortError error) const;

    QSerialPort m_port;
    PortOpenFailure m_failure = PortOpenFailure::None;
    QString m_failureDetail;
};
