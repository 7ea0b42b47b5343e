#include "issuer/CardIssuerLink.h"

#include <QElapsedTimer>

namespace {

constexpr char kStart = char(0xEE);
constexpr char kEnd = char(0xDD);

char byteChar(int value)
{
    return static_cast<char>(value & 0xFF);
}

// EE, length, code, data..., check, DD.
QByteArray frame(quint8 length, quint8 code, const QByteArray& data, quint8 check)
{
    QByteArray bytes;
    bytes.reserve(data.size() + 5);
    bytes += kStart;
    bytes += byteChar(length);
    bytes += byteChar(code);
    bytes += data;
    bytes += byteChar(check);
    bytes += kEnd;
    return bytes;
}

// The 8-bit sum of the command code and the data bytes.
quint8 sumCheck(quint8 code, const QByteArray& data)
{
    unsigned sum = code;
    for (char c : data)
        sum += static_cast<quint8>(c);
    return static_cast<quint8>(sum);
}

template <std::size_t N> QByteArray bytesOf(const std::array<quint8, N>& a)
{
    return QByteArray(reinterpret_cast<const char*>(a.data()), static_cast<int>(N));
}

} // namespace

CardIssuerLink::CardIssuerLink()
    : CardIssuerLink(createSerialPort())
{
}

CardIssuerLink::CardIssuerLink(std::unique_ptr<SerialPort> port)
    : m_port(std::move(port))
{
}

CardIssuerLink::~CardIssuerLink()
{
    CloseComPort();
}

int CardIssuerLink::OpenComPort(const QString& portName)
{
    CloseComPort(); // one port at a time
    m_openFailure.clear();
    if (!m_port->open(portName)) {
        m_openFailure = PortFailureText(m_port->openFailure(), portName, m_port->openFailureDetail());
        return kCannotOpen;
    }
    if (!m_port->setLineSettings()) {
        m_openFailure = PortFailureText(PortOpenFailure::LineSettingsRefused, portName);
        return kSettingsRefused;
    }
    return kOpened;
}

void CardIssuerLink::CloseComPort()
{
    if (m_port->isOpen())
        m_port->close();
}

bool CardIssuerLink::isOpen() const
{
    return m_port->isOpen();
}

int CardIssuerLink::ProbeComPort(const QString& portName)
{
    if (OpenComPort(portName) != kOpened) {
        CloseComPort();
        return -1;
    }
    exchange(IssuerCommands::Probe, frame(0x01, IssuerCommands::Probe.code, {}, 0x03));
    CloseComPort();
    return m_reply.size();
}

void CardIssuerLink::SendDoneSignal()
{
    m_port->write(frame(0x01, IssuerCommands::DoneSignal.code, {}, 0x07));
}

bool CardIssuerLink::RequestCard(CardUid& uid, quint8& kind)
{
    exchange(IssuerCommands::RequestCard, frame(0x01, IssuerCommands::RequestCard.code, {}, 0x00));
    if (!replyAccepted(IssuerCommands::RequestCard, IssuerCommands::RequestCard.threshold))
        return false;
    for (int i = 0; i < 4; ++i)
        uid[i] = static_cast<quint8>(m_reply[4 + i]);
    kind = static_cast<quint8>(m_reply[8]);
    return true;
}

bool CardIssuerLink::LoadCardKey(const CardKey& a, const CardKey& b)
{
    exchange(
        IssuerCommands::LoadKey, frame(0x11, IssuerCommands::LoadKey.code, bytesOf(a) + bytesOf(b), 0x0F));
    return replyAccepted(IssuerCommands::LoadKey, IssuerCommands::LoadKey.threshold);
}

int CardIssuerLink::ChangeCardKey(quint8 sector)
{
    const quint8 code = IssuerCommands::ChangeKey.code;
    exchange(
        IssuerCommands::ChangeKey, frame(0x02, code, QByteArray(1, byteChar(sector)), quint8(code + sector)));
    // A missing or short reply is no proof that the key was changed.
    if (m_reply.size() < 6 || !answersCommand(IssuerCommands::ChangeKey))
        return 255;
    return static_cast<quint8>(m_reply[3]);
}

bool CardIssuerLink::ReadSectorData(quint8 sector, SectorData& data)
{
    exchange(IssuerCommands::ReadSector,
        frame(0x02, IssuerCommands::ReadSector.code, QByteArray(1, byteChar(sector)), 0x0F));
    // The data run to byte 52: a shorter reply would hand out bytes that never came.
    if (!replyAccepted(IssuerCommands::ReadSector, 53))
        return false;
    std::copy(m_reply.constBegin() + 5, m_reply.constBegin() + 53, data.begin());
    return true;
}

int CardIssuerLink::WriteSectorData(const SectorData& data, quint8 sector)
{
    const quint8 code = IssuerCommands::WriteSector.code;
    const QByteArray payload = QByteArray(1, byteChar(sector)) + bytesOf(data);
    exchange(IssuerCommands::WriteSector, frame(0x33, code, payload, sumCheck(code, payload)));
    if (m_reply.isEmpty())
        return kNoReply;
    // A short reply is a failed sector, whatever its bytes say.
    return replyAccepted(IssuerCommands::WriteSector, 6) ? kSectorWritten : 0;
}

void CardIssuerLink::exchange(const IssuerCommandSpec& command, const QByteArray& bytes)
{
    m_reply.clear(); // nothing of an older reply is ever judged again
    m_port->clear();
    m_port->write(bytes);
    const bool complete = m_port->waitForBytes(command.threshold, IssuerCommands::boundMs(command));
    const qint64 available = m_port->bytesAvailable();
    if (available > 0)
        m_reply = m_port->read(std::min<qint64>(available, kReceiveBufferSize));
    // The rest of a late reply, or the own reply queued behind another's, must not reach the
    // next command.
    if (!complete || !answersCommand(command))
        drainLine();
}

bool CardIssuerLink::answersCommand(const IssuerCommandSpec& command) const
{
    return m_reply.size() >= 3 && static_cast<quint8>(m_reply[2]) == command.code;
}

void CardIssuerLink::drainLine()
{
    QElapsedTimer drained;
    drained.start();
    while (drained.elapsed() < IssuerCommands::kLongestDrainMs) {
        m_port->read(m_port->bytesAvailable());
        const int left = IssuerCommands::kLongestDrainMs - int(drained.elapsed());
        if (!m_port->waitForBytes(1, std::min(IssuerCommands::kQuietMs, std::max(left, 0))))
            return;
    }
    m_port->clear();
}

bool CardIssuerLink::replyAccepted(const IssuerCommandSpec& command, int minimumBytes) const
{
    return m_reply.size() >= minimumBytes && answersCommand(command) && m_reply[3] == 0;
}

QString PortFailureText(PortOpenFailure failure, const QString& portName, const QString& detail)
{
    const QString port = portName.trimmed();
    QString text;
    switch (failure) {
    case PortOpenFailure::Missing:
        text = port.isEmpty() ? QStringLiteral("未设置串口") : QStringLiteral("串口%1不存在").arg(port);
        break;
    case PortOpenFailure::Busy:
        text = QStringLiteral("串口%1正被其他程序使用").arg(port);
        break;
    case PortOpenFailure::NotSerialPort:
        text = QStringLiteral("%1不是串口").arg(port);
        break;
    case PortOpenFailure::NoPermission:
        text = QStringLiteral("没有打开串口%1的权限").arg(port);
        break;
    case PortOpenFailure::LineSettingsRefused:
        text = QStringLiteral("串口%1不接受通信参数（9600，8位数据，无校验，1位停止）").arg(port);
        break;
    case PortOpenFailure::None:
    case PortOpenFailure::Other:
        text = QStringLiteral("无法打开串口%1").arg(port);
        break;
    }
    if (!detail.isEmpty())
        text += QStringLiteral("（%1）").arg(detail);
    return text;
}
