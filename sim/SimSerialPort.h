#pragma once
// The program's end of an in-process card issuer line (see InProcessIssuer).

#include "issuer/SerialPort.h"

#include <QByteArray>

class InProcessIssuer;

class SimSerialPort : public SerialPort {
public:
    ~SimSerialPort() override;

    bool open(const QString& name) override;
    PortOpenFailure openFailure() const override { return m_failure; }
    bool setLineSettings() override;
    void clear() override;
    qint64 write(const QByteArray& bytes) override;
    bool waitForBytes(qint64 count, int timeoutMs) override;
    qint64 bytesAvailable() override;
    QByteArray read(qint64 maxBytes) override;
    void close() override;
    bool isOpen() const override { return m_issuer != nullptr; }

    // The issuer went away while this port had it open.
    void detach() { m_issuer = nullptr; }

private:
    void takeArrived();

    InProcessIssuer* m_issuer = nullptr;
    QByteArray m_input;
    PortOpenFailure m_failure = PortOpenFailure::None;
};
