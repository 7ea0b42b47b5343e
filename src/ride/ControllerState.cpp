#include "ride/ControllerState.h"

#include "cards/CardCheck.h"
#include "cards/WritePreparation.h"
#include "ride/RideRule.h"

namespace {

constexpr quint8 kTicked = 0x11; // a ticked box of the clear and factory setting cards

struct SettingCardName {
    quint8 code;
    const char* name;
};

const SettingCardName kSettingCards[] = {
    { 0x01, "电梯编号卡" },
    { 0x04, "立即管控卡" },
    { 0x05, "定时管控卡" },
    { 0x06, "黑名单卡" },
    { 0x07, "物业注销卡" },
    { 0x08, "清零卡" },
    { 0x09, "功能卡1" },
    { 0x0A, "时间卡" },
    { 0x0B, "功能卡" },
    { 0x0C, "编号锁定卡" },
    { 0x0D, "功能锁定卡" },
    { 0x0F, "物业密码卡" },
    { 0x10, "扇区设置卡" },
    { 0x11, "扇区锁定卡" },
    { 0x12, "开关卡" },
    { 0x13, "出厂设置卡" },
    { 0x14, "读使用记录卡" },
    { 0x15, "使用记录开关卡" },
    { 0x16, "清除使用记录卡" },
    { 0x17, "管控卡禁止卡" },
    { 0x18, "用户卡变更卡" },
    { 0x19, "物业卡变更卡" },
    { 0x20, "使用记录转存卡" },
    { 0x21, "清除简化使用记录卡" },
};

QString nameOf(quint8 code)
{
    for (const auto& card : kSettingCards) {
        if (card.code == code)
            return QString::fromUtf8(card.name);
    }
    return QString();
}

// A setting card's group check: (sum of the group's bytes + E) mod 256 in the byte after it.
bool groupHolds(const CardBlock& block, int first, int count)
{
    unsigned sum = CardCheck::E;
    for (int i = first; i < first + count; ++i)
        sum += block[i];
    return block[first + count] == static_cast<quint8>(sum);
}

quint64 bitsOf(const CardBlock& block, int first)
{
    quint64 bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= quint64(block[first + i]) << (8 * i);
    return bits;
}

// The numbers of a blacklist or cancel card, eight a block in blocks 1 to 11, high byte first;
// FFFF fills the rest, and an empty list is zero bytes.
QList<int> listedNumbers(const CardBlocks& b)
{
    QList<int> numbers;
    for (int k = 1; k <= 11; ++k) {
        for (int slot = 0; slot < 8; ++slot) {
            const int n = b[k][2 * slot] * 256 + b[k][2 * slot + 1];
            if (n != 0xFFFF && n != 0)
                numbers << n;
        }
    }
    return numbers;
}

// The custom floor order of an elevator number card: one signed byte per position in blocks 2
// to 5; a position without a floor holds 0.
QString floorOrderOf(const CardBlocks& b)
{
    QStringList names;
    for (int p = 0; p < 64; ++p)
        names << QString::number(static_cast<qint8>(b[2 + p / 16][p % 16]));
    return names.join(QLatin1Char(','));
}

void applyNumberCard(const CardBlocks& b, ControllerState& state)
{
    state.community = b[0][1] * 256 + b[0][0];
    state.number = b[0][5];
    state.floors.basements = b[1][0];
    state.floors.topFloor = b[1][1];
    state.floors.publicFloor = b[1][2];
    state.floors.floorOrder = b[1][15] == 0x01 ? floorOrderOf(b) : QString();
}

void applyTimedControl(const CardBlock& b1, ControllerState& state)
{
    TimedOpenFloors timed;
    timed.weekdays = b1[0] & 0x7F;
    timed.start = QTime(b1[2], b1[1]);
    timed.end = QTime(b1[4], b1[3]);
    timed.openFloors = ~bitsOf(b1, 6); // 1 = controlled on the card
    state.timedOpen = timed;
}

void readCallPasswords(const CardBlocks& b, ControllerState& state)
{
    for (int i = 0; i < 10; ++i) {
        const CardBlock& block = b[1 + i];
        CallPassword entry;
        const quint32 value
            = block[0] | quint32(block[1]) << 8 | quint32(block[2]) << 16 | quint32(block[3]) << 24;
        if (value != 0xFFFFFFFFu)
            entry.password = value;
        const QDate date(2000 + block[14], block[13], block[12]);
        if (block[12] != 0xFB && date.isValid())
            entry.validUntil = date;
        state.callPasswords[i] = entry;
    }
}

void applyClearCard(const CardBlock& b0, ControllerState& state)
{
    if (b0[8] == kTicked)
        state.openFloors = 0;
    if (b0[9] == kTicked)
        state.timedOpen.reset();
    if (b0[10] == kTicked)
        state.blacklist.clear();
    if (b0[11] == kTicked)
        state.cancelledPropertyCards.clear();
    if (b0[12] == kTicked) { // 所有楼层取消开放
        state.openFloors = 0;
        state.timedOpen.reset();
    }
}

void setSectorsAndKey(const quint8* sectors, quint8 keyType, const quint8* key, ControllerState& state)
{
    std::copy(sectors, sectors + 5, state.sectors.begin());
    state.keyType = keyType == 0 ? 0 : 1;
    std::copy(key, key + 6, state.key.begin());
}

QString applySectorCard(const CardBlocks& b, ControllerState& state)
{
    if (state.sectorLocked)
        return QStringLiteral("扇区已锁定");
    if (!groupHolds(b[0], 5, 5) || !groupHolds(b[1], 0, 7))
        return refusalText(RideRefusal::CheckBytes);
    setSectorsAndKey(&b[0][5], b[1][0], &b[1][1], state);
    return QString();
}

// A factory setting card sets the community and everything a new controller is told, and lifts
// the locks: it is how a controller is set up again from the start.
QString applyFactoryCard(const CardBlocks& b, ControllerState& state, bool& clearRides)
{
    if (!groupHolds(b[0], 5, 5) || !groupHolds(b[1], 8, 7) || !groupHolds(b[2], 0, 5))
        return refusalText(RideRefusal::CheckBytes);
    state.community = b[0][1] * 256 + b[0][0];
    state.ownerCardType = b[0][5];
    state.propertyCardType = b[0][6];
    clearRides = b[0][12] == kTicked;
    if (b[1][1] == kTicked) {
        state.blacklist.clear();
        state.cancelledPropertyCards.clear();
    }
    if (b[1][7] == kTicked) {
        state.openFloors = 0;
        state.timedOpen.reset();
        state.floorControlDisabled = false;
    }
    setSectorsAndKey(&b[2][0], b[1][8], &b[1][9], state);
    state.numberLocked = state.functionLocked = state.sectorLocked = false;
    return QString();
}

QString applyFunctionCard(const CardBlocks& b, ControllerState& state)
{
    if (state.functionLocked)
        return QStringLiteral("功能已锁定");
    if (b[0][4] == 0x09) { // as the config keeps it: 物业安全级别 0 with "物业使用CPU卡", else 1
        state.propertyCardType = b[0][6] == 0x01 ? 0 : 1;
        state.ownerCardType = b[0][7] == kTicked ? 2 : 1;
        return QString();
    }
    if (!groupHolds(b[0], 5, 5))
        return refusalText(RideRefusal::CheckBytes);
    state.ownerCardType = b[0][5];
    state.propertyCardType = b[0][6];
    return QString();
}

bool listCardHolds(const CardBlock& b0)
{
    return b0[15] == checkByte(b0.data(), 6);
}

// The reason the card is refused; empty when it was applied.
QString applyBy(quint8 code, const CardBlocks& b, ControllerState& state, bool& clearRides)
{
    switch (code) {
    case 0x01:
        if (state.numberLocked)
            return QStringLiteral("编号已锁定");
        applyNumberCard(b, state);
        return QString();
    case 0x04:
        state.openFloors = ~bitsOf(b[0], 6);
        return QString();
    case 0x05:
        applyTimedControl(b[1], state);
        return QString();
    case 0x06:
        if (!listCardHolds(b[0]))
            return refusalText(RideRefusal::CheckBytes);
        if (b[0][5] != state.number)
            return QStringLiteral("非本电梯的黑名单卡");
        state.blacklist = listedNumbers(b);
        return QString();
    case 0x07:
        if (!listCardHolds(b[0]))
            return refusalText(RideRefusal::CheckBytes);
        state.cancelledPropertyCards = listedNumbers(b);
        return QString();
    case 0x08:
        applyClearCard(b[0], state);
        return QString();
    case 0x09:
    case 0x0B:
        return applyFunctionCard(b, state);
    case 0x0C:
        state.numberLocked = true;
        return QString();
    case 0x0D:
        state.functionLocked = true;
        return QString();
    case 0x0F:
        readCallPasswords(b, state);
        return QString();
    case 0x10:
        return applySectorCard(b, state);
    case 0x11:
        state.sectorLocked = true;
        return QString();
    case 0x13:
        return applyFactoryCard(b, state, clearRides);
    case 0x16:
    case 0x21:
        clearRides = true;
        return QString();
    case 0x17: // long beep: floor control off; short beep: on again
        state.floorControlDisabled = !state.floorControlDisabled;
        return QString();
    default: // time, switch, card change, record cards: nothing the model keeps
        return QString();
    }
}

} // namespace

bool isSettingCard(quint8 typeCode)
{
    return !nameOf(typeCode).isEmpty();
}

SettingOutcome applySettingCard(const CardImage& image, ControllerState& state)
{
    CardBlocks b {};
    for (int k = 0; k < 15; ++k)
        b[k] = BlockTextToBytes(image.blocks[k]);
    const quint8 code = b[0][4];
    if (!isSettingCard(code))
        return SettingOutcome { false, refusalText(RideRefusal::NotRideCard) };
    const bool setsCommunity = code == 0x01 || code == 0x13;
    const int community = b[0][1] * 256 + b[0][0];
    if (!setsCommunity && state.community != community)
        return SettingOutcome { false, refusalText(RideRefusal::OtherCommunity) };
    ControllerState changed = state;
    bool clearRides = false;
    const QString refusal = applyBy(code, b, changed, clearRides);
    if (!refusal.isEmpty())
        return SettingOutcome { false, refusal };
    state = changed;
    return SettingOutcome { true, nameOf(code), clearRides };
}
