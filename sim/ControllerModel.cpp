/*
 * Simulates one elevator controller: its state and the list of rides it allowed are loaded from
 * and saved to one JSON file, and card files are read through the same key and sector rules the
 * real device uses. present reads a card image, hands setting cards to applySettingCard and ride
 * cards to decideRide, counts down counted cards on the card file itself, and logs each allowed
 * ride to the minute. collect turns the logged rides into record-card bytes in the usage sectors
 * of a card file. The in-memory state only persists if save is called after present; load replaces
 * both the state and the rides.
 */
#include "ControllerModel.h"

#include "SimCard.h"
#include "SimRecordCard.h"

#include "cards/WritePreparation.h"
#include "reading/UsageRecords.h"
#include "ride/RideRule.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// Rides are kept to the minute, so this format round-trips them exactly; present drops seconds
// before logging a ride.
const QString kMomentFormat = QStringLiteral("yyyy-MM-dd HH:mm");

bool failWith(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// Upper-case hex, two digits a byte, so a six-byte key becomes twelve characters.
template <std::size_t N> QString hexOf(const std::array<quint8, N>& bytes)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), int(N)).toHex().toUpper());
}

// A text that does not decode to exactly N bytes leaves the array as it was, so a missing or short
// key keeps the default of ControllerState.
template <std::size_t N> void bytesOf(const QString& hex, std::array<quint8, N>& bytes)
{
    const QByteArray raw = QByteArray::fromHex(hex.toLatin1());
    if (raw.size() == int(N))
        std::copy(raw.begin(), raw.end(), bytes.begin());
}

QJsonArray numbersOf(const QList<int>& numbers)
{
    QJsonArray array;
    for (int n : numbers)
        array.append(n);
    return array;
}

QList<int> numbersFrom(const QJsonValue& value)
{
    QList<int> numbers;
    for (const QJsonValue& n : value.toArray())
        numbers << n.toInt();
    return numbers;
}

// Always sixteen digits, so bit 0 alone is written as "0000000000000001".
QString floorsHex(quint64 bits)
{
    return QString::number(bits, 16).rightJustified(16, QLatin1Char('0')).toUpper();
}

// A missing or unparsable text yields 0, so no floor bit is set.
quint64 floorsFrom(const QJsonValue& value)
{
    return value.toString().toULongLong(nullptr, 16);
}

QJsonObject timedToJson(const TimedOpenFloors& t)
{
    return { { QStringLiteral("weekdays"), int(t.weekdays) },
        { QStringLiteral("start"), t.start.toString(QStringLiteral("HH:mm")) },
        { QStringLiteral("end"), t.end.toString(QStringLiteral("HH:mm")) },
        { QStringLiteral("openFloors"), floorsHex(t.openFloors) } };
}

TimedOpenFloors timedFromJson(const QJsonObject& o)
{
    TimedOpenFloors t;
    t.weekdays = static_cast<quint8>(o.value(QStringLiteral("weekdays")).toInt());
    t.start = QTime::fromString(o.value(QStringLiteral("start")).toString(), QStringLiteral("HH:mm"));
    t.end = QTime::fromString(o.value(QStringLiteral("end")).toString(), QStringLiteral("HH:mm"));
    t.openFloors = floorsFrom(o.value(QStringLiteral("openFloors")));
    return t;
}

QJsonArray passwordsToJson(const std::array<CallPassword, 10>& passwords)
{
    QJsonArray array;
    for (const CallPassword& p : passwords) {
        QJsonObject o;
        if (p.password)
            o.insert(QStringLiteral("password"), qint64(*p.password));
        if (p.validUntil)
            o.insert(QStringLiteral("validUntil"), p.validUntil->toString(Qt::ISODate));
        array.append(o);
    }
    return array;
}

// Entries past the tenth are ignored, and a missing key leaves that slot's optional field as the
// default state has it.
void passwordsFromJson(const QJsonArray& array, std::array<CallPassword, 10>& passwords)
{
    for (int i = 0; i < 10 && i < array.size(); ++i) {
        const QJsonObject o = array.at(i).toObject();
        if (o.contains(QStringLiteral("password")))
            passwords[i].password = quint32(o.value(QStringLiteral("password")).toInteger());
        if (o.contains(QStringLiteral("validUntil")))
            passwords[i].validUntil
                = QDate::fromString(o.value(QStringLiteral("validUntil")).toString(), Qt::ISODate);
    }
}

QJsonObject stateToJson(const ControllerState& s)
{
    QJsonObject o { { QStringLiteral("number"), s.number },
        { QStringLiteral("sectors"), numbersOf({ s.sectors.begin(), s.sectors.end() }) },
        { QStringLiteral("keyType"), s.keyType }, { QStringLiteral("key"), hexOf(s.key) },
        { QStringLiteral("basements"), s.floors.basements },
        { QStringLiteral("topFloor"), s.floors.topFloor },
        { QStringLiteral("publicFloor"), s.floors.publicFloor },
        { QStringLiteral("floorOrder"), s.floors.floorOrder },
        { QStringLiteral("blacklist"), numbersOf(s.blacklist) },
        { QStringLiteral("cancelledPropertyCards"), numbersOf(s.cancelledPropertyCards) },
        { QStringLiteral("callPasswords"), passwordsToJson(s.callPasswords) },
        { QStringLiteral("ownerCardType"), s.ownerCardType },
        { QStringLiteral("propertyCardType"), s.propertyCardType },
        { QStringLiteral("openFloors"), floorsHex(s.openFloors) },
        { QStringLiteral("floorControlDisabled"), s.floorControlDisabled },
        { QStringLiteral("numberLocked"), s.numberLocked },
        { QStringLiteral("functionLocked"), s.functionLocked },
        { QStringLiteral("sectorLocked"), s.sectorLocked } };
    if (s.community)
        o.insert(QStringLiteral("community"), *s.community);
    if (s.timedOpen)
        o.insert(QStringLiteral("timedOpen"), timedToJson(*s.timedOpen));
    return o;
}

// Absent fields fall back to keyType 1, topFloor 64 and card types 1; community and timedOpen are
// set only when the file names them, and sector numbers after the fifth are dropped.
ControllerState stateFromJson(const QJsonObject& o)
{
    ControllerState s;
    if (o.contains(QStringLiteral("community")))
        s.community = o.value(QStringLiteral("community")).toInt();
    s.number = o.value(QStringLiteral("number")).toInt();
    const QList<int> sectors = numbersFrom(o.value(QStringLiteral("sectors")));
    for (int i = 0; i < 5 && i < sectors.size(); ++i)
        s.sectors[i] = static_cast<quint8>(sectors[i]);
    s.keyType = o.value(QStringLiteral("keyType")).toInt(1);
    bytesOf(o.value(QStringLiteral("key")).toString(), s.key);
    s.floors.basements = o.value(QStringLiteral("basements")).toInt();
    s.floors.topFloor = o.value(QStringLiteral("topFloor")).toInt(64);
    s.floors.publicFloor = o.value(QStringLiteral("publicFloor")).toInt();
    s.floors.floorOrder = o.value(QStringLiteral("floorOrder")).toString();
    s.blacklist = numbersFrom(o.value(QStringLiteral("blacklist")));
    s.cancelledPropertyCards = numbersFrom(o.value(QStringLiteral("cancelledPropertyCards")));
    passwordsFromJson(o.value(QStringLiteral("callPasswords")).toArray(), s.callPasswords);
    s.ownerCardType = o.value(QStringLiteral("ownerCardType")).toInt(1);
    s.propertyCardType = o.value(QStringLiteral("propertyCardType")).toInt(1);
    s.openFloors = floorsFrom(o.value(QStringLiteral("openFloors")));
    if (o.contains(QStringLiteral("timedOpen")))
        s.timedOpen = timedFromJson(o.value(QStringLiteral("timedOpen")).toObject());
    s.floorControlDisabled = o.value(QStringLiteral("floorControlDisabled")).toBool();
    s.numberLocked = o.value(QStringLiteral("numberLocked")).toBool();
    s.functionLocked = o.value(QStringLiteral("functionLocked")).toBool();
    s.sectorLocked = o.value(QStringLiteral("sectorLocked")).toBool();
    return s;
}

// The six key bytes the controller tries on a card: its fixed key, or the card's own key.
std::array<quint8, 6> keyFor(const ControllerState& state, const SimCard& card)
{
    // Key type 1 means the controller's fixed key; every other value derives the key from the
    // card's UID.
    if (state.keyType == 1)
        return state.key;
    const CardKey k = PerCardKey(card.uid);
    return { k[0], k[1], k[2], k[3], k[4], k[5] };
}

// Cards written without changing their keys keep the blank key, so the controller tries that
// key after its own, as a reader that knows both.
bool opens(const SimSector& sector, const std::array<quint8, 6>& key)
{
    return sector.key == key || sector.key == SimCard::kBlankKey;
}

// The sector and the 16-byte slot in it where block k (0-13) lies, as the write lays them out.
std::pair<int, int> blockPlace(int k, const SimCard& card, const ControllerState& state)
{
    // Ordinary cards spread blocks three to a sector through the configured sector list, so block
    // 7 goes to sectors[2], slot 1. Fixed-area cards use fixed sectors: blocks 0 and 1 go to
    // sector 2, blocks 2, 12 and 13 to sector 1 slots 0 to 2, and blocks 3 to 11 to sectors 3 to
    // 5, so block 7 goes to sector 4, slot 1.
    if (card.kind != kFixedAreaCardKind)
        return { state.sectors[k / 3], k % 3 };
    if (k <= 1)
        return { 2, k };
    if (k == 2 || k == 12 || k == 13)
        return { 1, k == 2 ? 0 : k - 11 };
    return { 3 + (k - 3) / 3, (k - 3) % 3 };
}

// The card image as the read transaction would return it; false when a sector does not open.
bool readImage(const SimCard& card, const ControllerState& state, CardImage& image)
{
    // Fifteen blocks are read, three from each of five sectors; a sector number beyond the card or
    // a sector the key cannot open refuses the whole read.
    const auto key = keyFor(state, card);
    for (int i = 0; i < 5; ++i) {
        const int number = ReadSectorNumber(i, card.kind, state.sectors);
        if (number >= card.sectors.size() || !opens(card.sectors[number], key))
            return false;
        const auto& data = card.sectors[number].data;
        for (int slot = 0; slot < 3; ++slot)
            image.blocks[3 * i + slot] = BlockBytesToText(data.data() + 16 * slot);
    }
    // On a fixed-area card block 2 of the image is given the text of block 12.
    if (card.kind == kFixedAreaCardKind)
        image.blocks[2] = image.blocks[12];
    return true;
}

// No key check is made here; the caller has already read the card with the controller's key, and
// the 16 bytes of the slot are overwritten.
void writeBlock(SimCard& card, const ControllerState& state, int k, const QString& text)
{
    const auto [sector, slot] = blockPlace(k, card, state);
    const CardBlock bytes = BlockTextToBytes(text);
    std::copy(bytes.begin(), bytes.end(), card.sectors[sector].data.begin() + 16 * slot);
}

} // namespace

ControllerModel::ControllerModel(int number)
{
    m_state.number = number;
}

// A missing file is not an error: the state keeps the number given to the constructor. An existing
// file replaces the state and the whole ride list.
bool ControllerModel::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return failWith(error, QStringLiteral("无法读取控制器状态文件 %1：%2").arg(path, file.errorString()));
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        return failWith(error, QStringLiteral("控制器状态文件 %1 不是JSON对象").arg(path));
    m_state = stateFromJson(doc.object());
    m_rides.clear();
    for (const QJsonValue& v : doc.object().value(QStringLiteral("rides")).toArray()) {
        const QJsonObject r = v.toObject();
        m_rides << ControllerRide { QDateTime::fromString(
                                        r.value(QStringLiteral("at")).toString(), kMomentFormat),
            r.value(QStringLiteral("card")).toInt() };
    }
    return true;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
// leaves the earlier state file intact.
bool ControllerModel::save(const QString& path, QString* error) const
{
    QJsonObject o = stateToJson(m_state);
    QJsonArray rides;
    for (const ControllerRide& r : m_rides)
        rides.append(QJsonObject { { QStringLiteral("at"), r.at.toString(kMomentFormat) },
            { QStringLiteral("card"), r.cardNumber } });
    o.insert(QStringLiteral("rides"), rides);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(o).toJson()) < 0 || !file.commit())
        return failWith(error, QStringLiteral("无法保存控制器状态文件 %1：%2").arg(path, file.errorString()));
    return true;
}

// Each call reads the card file afresh; the answer line starts with SET, ALLOW or REFUSE.
QString ControllerModel::present(const QString& cardFile, const QDateTime& at)
{
    SimCard card;
    QString error;
    if (!loadSimCard(cardFile, card, &error))
        return QStringLiteral("REFUSE ") + error;
    CardImage image;
    if (!readImage(card, m_state, image))
        return QStringLiteral("REFUSE 读卡失败");
    // A setting card changes m_state in place and may also clear the ride log; it is never logged
    // as a ride.
    if (isSettingCard(ImageTypeCode(image))) {
        const SettingOutcome outcome = applySettingCard(image, m_state);
        if (outcome.clearRides)
            m_rides.clear();
        return (outcome.applied ? QStringLiteral("SET ") : QStringLiteral("REFUSE ")) + outcome.text;
    }
    const RideCard ride = readRideCard(image);
    const RideDecision decision = decideRide(ride, m_state, at);
    if (!decision.allowed())
        return decisionLine(decision);
    // A counted card is counted down on the card itself, as the card's count is what the
    // read-card tab shows as "卡中次数"; a card the write fails on does not ride.
    if (ride.ridesLeft) {
        // Block 2 is written with the block 1 text too. The card file is saved before the ride is
        // logged, so a failed save refuses the ride and leaves m_rides unchanged.
        const CountBlocks blocks = withRidesLeft(image, *ride.ridesLeft - 1);
        writeBlock(card, m_state, 0, blocks.block0);
        writeBlock(card, m_state, 1, blocks.block1);
        writeBlock(card, m_state, 2, blocks.block1);
        if (!saveSimCard(cardFile, card, &error))
            return QStringLiteral("REFUSE ") + error;
    }
    // Seconds are dropped here, so a ride saved and loaded again compares equal.
    m_rides << ControllerRide { QDateTime(at.date(), QTime(at.time().hour(), at.time().minute())),
        ride.number };
    return decisionLine(decision);
}

// The card file is opened or created as a blank card, and its UID supplies the key the record
// sectors are written under.
bool ControllerModel::collect(const QString& cardFile, QString* error) const
{
    SimCard card;
    if (!openOrCreateSimCard(cardFile, QString(), 1, card, error))
        return false;
    QByteArray area;
    for (const ControllerRide& r : m_rides) {
        const QDate d = r.at.date();
        const int monthIndex = (d.year() - 2017) * 12 + d.month();
        // For example, March 2018 gives (2018 - 2017) * 12 + 3 = 15. The last month that fits is
        // March 2038, which gives 255.
        if (monthIndex < 1 || monthIndex > 255)
            continue; // a record's month index counts from January 2017 in one byte
        area += simRideRecord(
            d.year(), d.month(), d.day(), r.at.time().hour(), r.at.time().minute(), r.cardNumber);
    }
    // Rides are appended oldest first, so taking the right end of the area keeps the newest
    // records that fit in the record sectors.
    const int kept = UsageRecords::kRecordCount * UsageRecords::kRecordBytes;
    const SimCard records = simRecordCard(card.uid, area.right(kept));
    // Only the usage sectors are copied from the record image; the card's other sectors keep their
    // data.
    for (int s = UsageRecords::kFirstSector; s <= UsageRecords::kLastSector; ++s)
        card.sectors[s] = records.sectors[s];
    return saveSimCard(cardFile, card, error);
}
