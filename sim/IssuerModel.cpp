#include "IssuerModel.h"

#include <QRandomGenerator>

namespace {

constexpr char kStart = char(0xEE);
constexpr char kEnd = char(0xDD);
constexpr int kSumCheck = -1;
constexpr quint8 kChangeKey = 0x26;
constexpr quint8 kReadSector = 0x27;
constexpr quint8 kWriteSector = 0x28;

// What the device accepts: the frame of each command code, and the reply it gives.
struct FrameSpec {
    quint8 code;
    int frameLength;
    quint8 lengthByte;
    int check; // a fixed check byte, or kSumCheck: sum of the code and the bytes after it
    int replyLength; // -1: no reply
    int dataOffset; // where the data the tables fix begins in the reply (0: none)
};

const FrameSpec kFrames[] = {
    { 0x14, 5, 0x01, 0x03, 9, 0 }, // probe
    { 0x18, 5, 0x01, 0x07, -1, 0 }, // done signal
    { 0x23, 5, 0x01, 0x00, 11, 4 }, // request card: UID and kind
    { 0x24, 21, 0x11, 0x0F, 6, 0 }, // load key
    { kChangeKey, 6, 0x02, kSumCheck, 11, 0 },
    { kReadSector, 6, 0x02, 0x0F, 53, 5 }, // the 48 data bytes
    { kWriteSector, 54, 0x33, kSumCheck, 6, 0 },
};

const FrameSpec* frameSpec(quint8 code)
{
    for (const FrameSpec& entry : kFrames)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

quint8 sumOf(const QByteArray& bytes)
{
    unsigned sum = 0;
    for (char c : bytes)
        sum += quint8(c);
    return quint8(sum);
}

bool frameCheckHolds(const FrameSpec& entry, const QByteArray& frame)
{
    const quint8 check = quint8(frame[frame.size() - 2]);
    if (entry.check != kSumCheck)
        return check == entry.check;
    return check == sumOf(frame.mid(2, frame.size() - 4));
}

} // namespace

void IssuerModel::injectFault(IssuerFault fault, int shortLength, quint8 onlyCode, int times)
{
    m_fault = { fault, shortLength, onlyCode, times };
}

int IssuerModel::framesReceived(quint8 code) const
{
    return m_framesReceived[code];
}

QList<IssuerReply> IssuerModel::receive(const QByteArray& bytes)
{
    QList<IssuerReply> replies;
    m_input += bytes;
    while (!m_input.isEmpty()) {
        if (m_input[0] != kStart) {
            m_input.remove(0, 1);
            continue;
        }
        if (m_input.size() < 3)
            break;
        const FrameSpec* entry = frameSpec(quint8(m_input[2]));
        if (entry && m_input.size() < entry->frameLength)
            break;
        if (!entry || quint8(m_input[1]) != entry->lengthByte || m_input[entry->frameLength - 1] != kEnd) {
            m_input.remove(0, 1); // not a frame: look for the next start mark
            continue;
        }
        const QByteArray frame = m_input.left(entry->frameLength);
        m_input.remove(0, entry->frameLength);
        if (auto reply = handleFrame(frame))
            replies << *reply;
    }
    return replies;
}

std::optional<IssuerReply> IssuerModel::handleFrame(const QByteArray& frame)
{
    const quint8 code = quint8(frame[2]);
    const FrameSpec& entry = *frameSpec(code);
    ++m_framesReceived[code];
    if (entry.replyLength < 0)
        return std::nullopt;
    int shortLength = 0;
    const IssuerFault fault = takeFault(code, shortLength);
    if (fault == IssuerFault::Silent)
        return std::nullopt;

    QByteArray data;
    quint8 status = kFaultStatus;
    if (!frameCheckHolds(entry, frame))
        status = kBadFrame;
    else if (fault != IssuerFault::Status)
        status = execute(code, frame, data);

    IssuerReply reply { code, fillerBytes(entry.replyLength), m_latencyMs };
    reply.bytes[2] = char(code);
    reply.bytes[3] = char(status);
    if (status == kOk)
        reply.bytes.replace(entry.dataOffset, data.size(), data);
    switch (fault) {
    case IssuerFault::Short:
        reply.bytes.truncate(std::max(0, shortLength));
        break;
    case IssuerFault::Echo:
        reply.bytes[2] = char(code ^ 0xFF);
        break;
    case IssuerFault::Garbage:
        for (char& c : reply.bytes)
            c = char(QRandomGenerator::global()->bounded(256));
        reply.bytes[2] = char(code ^ 0xFF); // noise never passes for an answer
        reply.bytes[3] = char(0x5A);
        break;
    case IssuerFault::Late:
        reply.delayMs += kLateMs;
        break;
    default:
        break;
    }
    return reply;
}

quint8 IssuerModel::execute(quint8 code, const QByteArray& frame, QByteArray& data)
{
    const quint8 sector = quint8(frame[3]);
    switch (code) {
    case 0x14:
        return kOk;
    case 0x23:
        if (!m_card)
            return kNoCard;
        data = QByteArray(reinterpret_cast<const char*>(m_card->uid.data()), 4) + char(m_card->kind);
        return kOk;
    case 0x24: { // the first six bytes of group A are the key
        std::array<quint8, 6> key {};
        std::copy(frame.begin() + 3, frame.begin() + 9, key.begin());
        m_loadedKey = key;
        return kOk;
    }
    case kChangeKey:
        return changeKey(sector);
    case kReadSector:
        return readSector(sector, data);
    case kWriteSector:
        return writeSector(sector, frame.mid(4, 48));
    default:
        return kBadFrame;
    }
}

quint8 IssuerModel::checkAccess(quint8 sector) const
{
    if (!m_card)
        return kNoCard;
    if (sector >= m_card->sectors.size())
        return kNoSuchSector;
    if (!m_loadedKey || *m_loadedKey != m_card->sectors[sector].key)
        return kKeyMismatch;
    return kOk;
}

quint8 IssuerModel::changeKey(quint8 sector)
{
    if (!m_card)
        return kNoCard;
    if (sector >= m_card->sectors.size() || !m_loadedKey)
        return !m_loadedKey ? kKeyChangeRefused : kNoSuchSector;
    const auto& current = m_card->sectors[sector].key;
    if (current != SimCard::kBlankKey && current != *m_loadedKey)
        return kKeyChangeRefused;
    if (m_card->kind == 2) { // one key for the whole card
        for (SimSector& s : m_card->sectors)
            s.key = *m_loadedKey;
    } else {
        m_card->sectors[sector].key = *m_loadedKey;
    }
    cardChanged();
    return kOk;
}

quint8 IssuerModel::readSector(quint8 sector, QByteArray& data)
{
    const quint8 status = checkAccess(sector);
    if (status == kOk)
        data = QByteArray(reinterpret_cast<const char*>(m_card->sectors[sector].data.data()), 48);
    return status;
}

quint8 IssuerModel::writeSector(quint8 sector, const QByteArray& data)
{
    const quint8 status = checkAccess(sector);
    if (status != kOk)
        return status;
    std::copy(data.begin(), data.end(), m_card->sectors[sector].data.begin());
    cardChanged();
    return kOk;
}

QByteArray IssuerModel::fillerBytes(int count) const
{
    QByteArray bytes(count, '\0');
    if (m_filler == ReplyFiller::Random)
        for (char& c : bytes)
            c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

IssuerFault IssuerModel::takeFault(quint8 code, int& shortLength)
{
    if (m_fault.times <= 0 || (m_fault.onlyCode != 0 && m_fault.onlyCode != code))
        return IssuerFault::None;
    --m_fault.times;
    shortLength = m_fault.shortLength;
    return m_fault.fault;
}

void IssuerModel::cardChanged()
{
    if (m_cardChanged)
        m_cardChanged(*m_card);
}
