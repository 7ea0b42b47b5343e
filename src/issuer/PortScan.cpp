/*
 * Lists the system's serial ports in natural order and probes each in turn through one link; the
 * reported port is the last whose probe reply exceeded the minimum.
 */
#include "issuer/PortScan.h"

#include "issuer/CardIssuerLink.h"
#include "issuer/CardLinkBusy.h"

#include <QCollator>
#include <QSerialPortInfo>

#include <algorithm>

QStringList SystemSerialPortNames()
{
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports)
        names << info.portName();
    QCollator collator;
    collator.setNumericMode(true); // ttyS2 before ttyS10
    std::sort(names.begin(), names.end(), collator);
    return names;
}

PortScanResult scanPorts()
{
    return scanPorts(SystemSerialPortNames());
}

PortScanResult scanPorts(const QStringList& portNames)
{
    PortScanResult result;
    CardLinkBusy busy;
    // When another card command holds the guard, nothing is probed, and ports stays empty as well
    // as found.
    if (!busy.acquired()) {
        result.busy = true;
        return result;
    }
    result.ports = portNames;
    CardIssuerLink link;
    for (const QString& name : portNames)
        if (link.ProbeComPort(name) > kProbeAnswerMinimum)
            result.found = name; // a later answering port replaces an earlier one
    return result;
}
