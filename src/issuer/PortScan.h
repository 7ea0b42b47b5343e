#pragma once
// The serial port scan: list the system's serial ports and probe each for a card issuer.

#include <QString>
#include <QStringList>

struct PortScanResult {
    QStringList ports; // every port, in the system's order
    QString found; // the last port where a card issuer answered; empty when none did
    bool busy = false; // another card command was running: nothing was scanned
};

// Scans the serial ports the system lists.
PortScanResult scanPorts();
// Scans the given ports in order (what the system lists, or a test's names).
PortScanResult scanPorts(const QStringList& portNames);

// The serial ports the system lists, by name ("ttyUSB0", "COM3"), in natural order.
QStringList SystemSerialPortNames();
// More than this many reply bytes to the probe mean a card issuer answers.
constexpr int kProbeAnswerMinimum = 5;
