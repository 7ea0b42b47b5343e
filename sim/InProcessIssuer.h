#pragma once
// A simulated card issuer inside the test process. While an instance lives, every port the
// program opens (createSerialPort) is looked up among the live instances by name: a known
// name reaches that instance's device model over a paced line, any other name cannot be
// opened. The last instance to go restores the system's serial ports.
//
//     InProcessIssuer issuer;                       // port "sim0", 115200 baud, no latency
//     issuer.model().placeCard(SimCard::blank({1, 2, 3, 4}, 1));
//
// The reply bytes the device owns carry the filler, as `liftcard-sim issuer --filler` sets it.
//     settings.port = issuer.portName();
//     WriteCard(settings, image, true);

#include "IssuerLine.h"
#include "IssuerModel.h"

#include <QString>

class SimSerialPort;

class InProcessIssuer {
public:
    explicit InProcessIssuer(const QString& portName = QStringLiteral("sim0"), int baud = 115200,
        int latencyMs = 0, ReplyFiller filler = ReplyFiller::Zero);
    ~InProcessIssuer();
    InProcessIssuer(const InProcessIssuer&) = delete;
    InProcessIssuer& operator=(const InProcessIssuer&) = delete;

    QString portName() const { return m_portName; }
    IssuerModel& model() { return m_model; }
    IssuerLine& line() { return m_line; }
    // Makes the port refuse its line settings (OpenComPort result 3).
    void setLineSettingsRefused(bool refused) { m_settingsRefused = refused; }
    bool lineSettingsRefused() const { return m_settingsRefused; }
    // Whether a port of the program has this issuer open now; how many times one was opened.
    bool portOpen() const { return m_openPort != nullptr; }
    int opens() const { return m_opens; }

private:
    friend class SimSerialPort;
    static InProcessIssuer* find(const QString& name);

    QString m_portName;
    IssuerModel m_model;
    IssuerLine m_line;
    bool m_settingsRefused = false;
    SimSerialPort* m_openPort = nullptr;
    int m_opens = 0;
};
