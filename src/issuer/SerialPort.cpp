/*
 * Keeps one process-wide factory in a function-local static; while it is empty, createSerialPort
 * makes a SystemSerialPort, so clearing it restores real ports.
 */
#include "issuer/SerialPort.h"

#include "issuer/SystemSerialPort.h"

namespace {
SerialPortFactory& currentFactory()
{
    static SerialPortFactory factory;
    return factory;
}
} // namespace

std::unique_ptr<SerialPort> createSerialPort()
{
    if (currentFactory())
        return currentFactory()();
    return std::make_unique<SystemSerialPort>();
}

void setSerialPortFactory(SerialPortFactory factory)
{
    currentFactory() = std::move(factory);
}
