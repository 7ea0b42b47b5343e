#include "InProcessIssuer.h"

#include "SimSerialPort.h"

#include <QList>

namespace {
QList<InProcessIssuer*>& liveIssuers()
{
    static QList<InProcessIssuer*> issuers;
    return issuers;
}
} // namespace

InProcessIssuer::InProcessIssuer(const QString& portName, int baud, int latencyMs, ReplyFiller filler)
    : m_portName(portName)
    , m_line(m_model, baud)
{
    m_model.setLatencyMs(latencyMs);
    m_model.setFiller(filler);
    liveIssuers().append(this);
    setSerialPortFactory([] { return std::make_unique<SimSerialPort>(); });
}

InProcessIssuer::~InProcessIssuer()
{
    if (m_openPort)
        m_openPort->detach();
    liveIssuers().removeOne(this);
    if (liveIssuers().isEmpty())
        setSerialPortFactory({});
}

InProcessIssuer* InProcessIssuer::find(const QString& name)
{
    for (InProcessIssuer* issuer : liveIssuers())
        if (issuer->m_portName == name)
            return issuer;
    return nullptr;
}
