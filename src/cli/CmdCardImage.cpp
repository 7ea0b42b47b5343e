#include "cli/Commands.h"

#include "cards/Clock.h"
#include "cards/ElevatorNumberCard.h"
#include "cards/FloorControlCards.h"
#include "cards/FunctionCards.h"
#include "cards/OwnerCards.h"
#include "cards/PropertyCards.h"
#include "cards/RecordCards.h"
#include "cards/SectorCards.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// card image KIND [--input FILE]: the input is one JSON object whose keys are the names of the
// builder's inputs (see the design notes); a missing key is an empty text, an unticked box, no
// item chosen.

namespace {

// A text value; numbers are accepted as their decimal text.
QString text(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    if (v.isDouble()) {
        const double d = v.toDouble();
        return d == static_cast<double>(static_cast<qint64>(d)) ? QString::number(static_cast<qint64>(d))
                                                                : QString::number(d);
    }
    return v.toString();
}

bool tick(const QJsonObject& o, const QString& key)
{
    return o.value(key).toBool();
}

// A chooser's item index, -1 when none is chosen; a decimal text is read too.
int chosen(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    bool ok = false;
    const int index = v.isString() ? v.toString().toInt(&ok) : v.toInt(-1);
    return v.isString() && !ok ? -1 : index;
}

// A list's captions in list order.
QStringList captions(const QJsonValue& v)
{
    QStringList list;
    const QJsonArray array = v.toArray();
    for (const QJsonValue& item : array)
        list << (item.isDouble() ? QString::number(item.toInteger()) : item.toString());
    return list;
}

template <std::size_t N> std::array<QString, N> texts(const QJsonValue& v)
{
    const QStringList list = captions(v);
    std::array<QString, N> result;
    for (std::size_t i = 0; i < N && i < static_cast<std::size_t>(list.size()); ++i)
        result[i] = list.at(static_cast<int>(i));
    return result;
}

LocalSettings settingsOf(const QJsonObject& input)
{
    const QJsonObject s = input.value(QStringLiteral("settings")).toObject();
    LocalSettings settings;
    settings.communityNumber = text(s, QStringLiteral("xiaoquno"));
    settings.callPasswords = texts<10>(s.value(QStringLiteral("PW")));
    settings.callPasswordDates = texts<10>(s.value(QStringLiteral("DD")));
    return settings;
}

Owner ownerOf(const QJsonObject& in)
{
    Owner owner;
    owner.number = text(in, QStringLiteral("ID"));
    owner.password = text(in, QStringLiteral("Pas"));
    owner.topUpCounter = text(in, QStringLiteral("PayDayTimes"));
    const QJsonObject enable = in.value(QStringLiteral("UEnable")).toObject();
    owner.limits.useCount = text(enable, QStringLiteral("Times"));
    owner.limits.validUntil = text(enable, QStringLiteral("DisDay"));
    owner.limits.weekdays = text(enable, QStringLiteral("EnWeek"));
    const QJsonObject window = enable.value(QStringLiteral("EnTime")).toObject();
    owner.limits.timeWindow.enabled = text(window, QStringLiteral("flg"));
    owner.limits.timeWindow.start = text(window, QStringLiteral("TStart"));
    owner.limits.timeWindow.end = text(window, QStringLiteral("TEnd"));
    const QJsonArray devs = in.value(QStringLiteral("Devs")).toArray();
    for (int s = 0; s < 8 && s < devs.size(); ++s) {
        const QJsonObject dev = devs.at(s).toObject();
        owner.elevators[s].number = text(dev, QStringLiteral("Num"));
        owner.elevators[s].floors = text(dev, QStringLiteral("Floors"));
        owner.elevators[s].roomNumber = text(dev, QStringLiteral("PassNum"));
    }
    return owner;
}

Elevator deviceOf(const QJsonObject& in)
{
    Elevator d;
    d.number = text(in, QStringLiteral("Num"));
    d.openTime = text(in, QStringLiteral("TOpen"));
    d.autoFloorTime = text(in, QStringLiteral("TPress"));
    d.publicTime = text(in, QStringLiteral("TPublic"));
    d.visitorLinkTime = text(in, QStringLiteral("TUnion"));
    d.basements = text(in, QStringLiteral("FDown"));
    d.topFloor = text(in, QStringLiteral("FTop"));
    d.publicFloor = text(in, QStringLiteral("FPub"));
    d.floorOrder = text(in, QStringLiteral("FDefine"));
    d.clockDate = text(in, QStringLiteral("NowDate"));
    d.clockTime = text(in, QStringLiteral("NowTime"));
    return d;
}

FunctionChoices functionChoicesOf(const QJsonObject& in)
{
    FunctionChoices c;
    c.spSkinComboBox4 = chosen(in, QStringLiteral("spSkinComboBox4"));
    c.spSkinComboBox5 = chosen(in, QStringLiteral("spSkinComboBox5"));
    c.spSkinComboBox3 = chosen(in, QStringLiteral("spSkinComboBox3"));
    c.spSkinComboBox2 = chosen(in, QStringLiteral("spSkinComboBox2"));
    return c;
}

SectorKeyInput sectorKeyOf(const QJsonObject& in)
{
    SectorKeyInput k;
    const char* edits[5] = { "spSkinEdit1", "spSkinEdit6", "spSkinEdit9", "spSkinEdit10", "spSkinEdit11" };
    for (int i = 0; i < 5; ++i)
        k.sectors[i] = text(in, QLatin1String(edits[i]));
    k.spSkinComboBox6 = chosen(in, QStringLiteral("spSkinComboBox6"));
    k.spSkinEdit12 = text(in, QStringLiteral("spSkinEdit12"));
    return k;
}

using Builder = std::function<bool(const QJsonObject&, CardImage&, QString*)>;

// A builder that needs the settings only.
Builder settingsOnly(bool (*build)(const LocalSettings&, CardImage&, QString*))
{
    return [build](const QJsonObject& in, CardImage& image, QString* error) {
        return build(settingsOf(in), image, error);
    };
}

// The kinds in the order the usage lists them.
const std::vector<std::pair<QString, Builder>>& builders()
{
    static const std::vector<std::pair<QString, Builder>> table {
        { QStringLiteral("owner"),
            [](const QJsonObject& in, CardImage& image, QString* error) {
                return BuildOwnerCardImage(settingsOf(in), ownerOf(in),
                    texts<8>(in.value(QStringLiteral("addresses"))), image, error);
            } },
        { QStringLiteral("owner-blacklist"),
            [](const QJsonObject& in, CardImage& image, QString* error) {
                return BuildOwnerBlacklistImage(settingsOf(in), text(in, QStringLiteral("KZQList")),
                    captions(in.value(QStringLiteral("KZQHMDlist"))), image, error);
            } },
        { QStringLiteral("property"),
            [](const QJsonObject& in, CardImage& image, QString* error) {
                PropertyCard card;
                card.number = text(in, QStringLiteral("ID"));
                card.validUntil = text(in, QStringLiteral("DisDay"));
                return BuildPropertyCardImage(settingsOf(in), card, image, error);
            } },
        { QStringLiteral("property-cancel"),
            [](const QJsonObject& in, CardImage& image, QString* error) {
                return BuildPropertyCancelImage(
                    settingsOf(in), captions(in.value(QStringLiteral("yzxwycardlv"))), image, error);
            } },
        { QStringLiteral("property-password"), settingsOnly(BuildPropertyPasswordImage) },
        { QStringLiteral("elevator-number"),
            [](const QJsonObject& in, CardImage& image, QString* error) {
                return BuildElevatorNoCard(settingsOf(in), deviceOf(in), image, error);
            } },
        { QStringLiteral("immediate-control"),
            [](const QJsonObject& in, CardImage& image, QString* error) {
                return BuildImmediateControlCard(settingsOf(in), tick(in, QStringLiteral("mainfloor")),
                    text(in, QStringLiteral("floorBits")), image, error);
            } },
        { QStringLiteral("timed-control"),
            [](const QJsonObject& in, CardImage& image, QString* error) {
                TimedControlInput t;
                const QJsonArray week = in.value(QStringLiteral("Yzweek")).toArray();
                for (int i = 0; i < 7 && i < week.size(); ++i)
                    t.Yzweek[i] = week.at(i).toBool();
                t.Yzstime = text(in, QStringLiteral("Yzstime"));
                t.Yzetime = text(in, QStringLiteral("Yzetime"));
                t.Tmainfloor = tick(in, QStringLiteral("Tmainfloor"));
                t.floorBits = text(in, QStringLiteral("floorBits"));
                return BuildTimedControlCard(settingsOf(in), t, image, error);
            } },
        { QStringLiteral("switch"), settingsOnly(BuildSwitchCard) },
        { QStringLiteral("control-disable"), settingsOnly(BuildControlDisableCard) },
        { QStringLiteral("function1"),
            [](const QJsonObject& in, CardImage& image, QString* error) {
                return BuildFunctionCard1(settingsOf(in), tick(in, QStringLiteral("sx1")),
                    tick(in, QStringLiteral("sx2")), image, error);
            } },
        { QStringLiteral("function"),
            [](const QJsonObject& in, CardImage& image, QString* error) {
                return BuildFunctionCard(settingsOf(in), functionChoicesOf(in), image, error);
            } },
        { QStringLiteral("clear"),
            [](const QJsonObject& in, CardImage& image, QString* error) {
                std::array<bool, 6> crb {};
                for (int i = 0; i < 6; ++i)
                    crb[i] = tick(in, QStringLiteral("Crb%1").arg(i + 1));
                return BuildClearCard(settingsOf(in), crb, image, error);
            } },
        { QStringLiteral("number-lock"), settingsOnly(BuildNumberLockCard) },
        { QStringLiteral("function-lock"), settingsOnly(BuildFunctionLockCard) },
        { QStringLiteral("time"),
            [](const QJsonObject& in, CardImage& image, QString* error) {
                // Without "now" the card carries the clock of this moment.
                const QString now = text(in, QStringLiteral("now"));
                const QDateTime at = now.isEmpty()
                    ? Clock::now()
                    : QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                if (!at.isValid()) {
                    if (error)
                        *error
                            = QStringLiteral("now不是有效的时间：“%1”（应为yyyy-MM-dd HH:mm:ss）").arg(now);
                    return false;
                }
                return BuildTimeCard(settingsOf(in), at, image, error);
            } },
        { QStringLiteral("wipe"),
            [](const QJsonObject&, CardImage& image, QString*) {
                image = BuildDataWipeImage();
                return true;
            } },
        { QStringLiteral("sector-setting"),
            [](const QJsonObject& in, CardImage& image, QString* error) {
                return BuildSectorSettingCard(settingsOf(in), sectorKeyOf(in), image, error);
            } },
        { QStringLiteral("sector-lock"), settingsOnly(BuildSectorLockCard) },
        { QStringLiteral("factory-setting"),
            [](const QJsonObject& in, CardImage& image, QString* error) {
                FactorySettingInput f;
                f.spSkinEdit13 = text(in, QStringLiteral("spSkinEdit13"));
                f.choices = functionChoicesOf(in);
                f.spSkinComboBox7 = chosen(in, QStringLiteral("spSkinComboBox7"));
                f.sectorKey = sectorKeyOf(in);
                f.spSkinCheckRadioBox3 = tick(in, QStringLiteral("spSkinCheckRadioBox3"));
                f.spSkinCheckRadioBox4 = tick(in, QStringLiteral("spSkinCheckRadioBox4"));
                f.spSkinCheckRadioBox5 = tick(in, QStringLiteral("spSkinCheckRadioBox5"));
                f.spSkinCheckRadioBox6 = tick(in, QStringLiteral("spSkinCheckRadioBox6"));
                return BuildFactorySettingCard(f, image, error);
            } },
        { QStringLiteral("owner-change"),
            [](const QJsonObject& in, CardImage& image, QString* error) {
                OwnerCardChangeInput c;
                c.spSkinEdit14 = text(in, QStringLiteral("spSkinEdit14"));
                c.spSkinEdit17 = text(in, QStringLiteral("spSkinEdit17"));
                c.spSkinDateEdit1 = text(in, QStringLiteral("spSkinDateEdit1"));
                c.spSkinDateEdit2 = text(in, QStringLiteral("spSkinDateEdit2"));
                c.spSkinCheckRadioBox2 = tick(in, QStringLiteral("spSkinCheckRadioBox2"));
                return BuildOwnerCardChangeCard(settingsOf(in), c, image, error);
            } },
        { QStringLiteral("property-change"),
            [](const QJsonObject& in, CardImage& image, QString* error) {
                return BuildPropertyCardChangeCard(settingsOf(in), text(in, QStringLiteral("spSkinEdit18")),
                    tick(in, QStringLiteral("spSkinCheckRadioBox8")), image, error);
            } },
        { QStringLiteral("record-transfer"),
            [](const QJsonObject& in, CardImage& image, QString* error) {
                return BuildRecordTransferCard(
                    settingsOf(in), text(in, QStringLiteral("spSkinEdit19")), image, error);
            } },
        { QStringLiteral("record-clear"), settingsOnly(BuildRecordClearCard) },
    };
    return table;
}

QStringList kinds()
{
    QStringList list;
    for (const auto& entry : builders())
        list << entry.first;
    return list;
}

} // namespace

int runCardImage(const QStringList& arguments, CliStreams& io)
{
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(QStringLiteral("input"), QString(), QStringLiteral("FILE")));
    const bool parsed = parseArgs(parser, arguments, io);
    const QStringList words = parser.positionalArguments();
    const QString kind = words.value(0);
    const auto builder = std::find_if(
        builders().begin(), builders().end(), [&kind](const auto& entry) { return entry.first == kind; });
    if (!parsed || words.size() != 1 || builder == builders().end()) {
        if (parsed && words.size() == 1)
            io.err << "未知的卡类型: " << kind << "\n";
        io.err << "用法: liftcard-cli card image KIND [--input FILE]\n  KIND: "
               << kinds().join(QStringLiteral(", ")) << "\n";
        return 2;
    }
    const QString inputPath = parser.value(QStringLiteral("input"));

    QByteArray json;
    if (inputPath.isEmpty()) {
        json = io.in.readAll().toUtf8();
    } else {
        QFile file(inputPath);
        if (!file.open(QIODevice::ReadOnly)) {
            io.err << "无法打开输入文件 " << inputPath << ": " << file.errorString() << "\n";
            return 1;
        }
        json = file.readAll();
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (!doc.isObject()) {
        io.err << "输入不是一个JSON对象"
               << (parseError.error != QJsonParseError::NoError
                          ? QStringLiteral("：") + parseError.errorString()
                          : QString())
               << "\n";
        return 1;
    }

    CardImage image;
    QString error;
    if (!builder->second(doc.object(), image, &error)) {
        io.err << error << "\n";
        return 1;
    }
    for (const QString& block : image.blocks)
        io.out << block << "\n";
    return 0;
}
