#pragma once
// What crosses the serial line during a benchmark, and the time the line itself needs for it:
// the bytes in both directions at 10 bits a byte plus the device latency of every command that
// was answered. Wall time over this line time shows the time lost between commands.

#include "issuer/SystemSerialPort.h"

struct LineCount {
    qint64 bytes = 0;
    int answeredCommands = 0;

    double lineSeconds(int baud, int latencyMs) const
    {
        return double(bytes) * 10.0 / baud + answeredCommands * latencyMs / 1000.0;
    }
};

// The system's serial port, counting what crosses the line.
class CountingPort : public SystemSerialPort {
public:
    explicit CountingPort(LineCount& count)
        : m_count(count)
    {
    }
    void clear() override
    {
        m_count.bytes += SystemSerialPort::bytesAvailable(); // arrived, then thrown away
        SystemSerialPort::clear();
    }
    qint64 write(const QByteArray& bytes) override
    {
        m_count.bytes += bytes.size();
        if (bytes.size() > 2 && quint8(bytes[2]) != 0x18) // the done signal gets no answer
            ++m_count.answeredCommands;
        return SystemSerialPort::write(bytes);
    }
    QByteArray read(qint64 maxBytes) override
    {
        const QByteArray bytes = SystemSerialPort::read(maxBytes);
        m_count.bytes += bytes.size();
        return bytes;
    }

private:
    LineCount& m_count;
};
