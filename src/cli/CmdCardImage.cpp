/*
 * Turns a JSON input object into a card image without a reader or a database. cardKinds holds one
 * entry per kind, whose function parses the input into a SettingCard. runCardImage looks up the
 * kind, converts the input's "settings" object into LocalSettings, and runs the card's image
 * builder over them, printing one block per line. Input that does not convert does not stop the
 * parsing; the kind returns a card whose builder fails with the message, so the fault surfaces
 * when the image is built. The small readers at the top decide how absent or mistyped JSON values
 * read.
 */
#include "cli/CardKinds.h"
#include "cli/OwnerJson.h"
#include "db/TextColumns.h"
#include "registers/NumberText.h"

#include "cards/DateTimeText.h"
#include "cards/ElevatorNumberCard.h"
#include "cards/OwnerCards.h"
#include "cards/PropertyCards.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// card image KIND [--input FILE]: the input is one JSON object whose keys are the names of the
// builder's inputs (see the design notes); a missing key is an empty text, an unticked box, no
// item chosen. card make reads the same input.

namespace {

// A text value; numbers are accepted as their decimal text.
QString text(const QJsonObject& o, const QString& key)
{
    // For example, 12 and 12.0 give "12" and 1.5 gives "1.5". Booleans, arrays, objects and
    // missing keys give the empty text through toString.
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
    // For example, "3" and 3 give 3, while "x", "" and a missing key give -1.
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
    // Missing items stay as empty texts and items beyond N are dropped, so three passwords leave
    // seven empty slots.
    for (std::size_t i = 0; i < N && i < static_cast<std::size_t>(list.size()); ++i)
        result[i] = list.at(static_cast<int>(i));
    return result;
}

// The value of a text, none for the empty text; false with the message made from refusal (%1
// the text) when the text holds no value of its kind.
template <typename T> bool valueOf(const QString& text, T& value, const QString& refusal, QString* error)
{
    // Db::Text::read alone decides what converts. The refusal is formatted only on failure, with
    // the text in place of %1.
    if (Db::Text::read(text, value))
        return true;
    *error = refusal.arg(text);
    return false;
}

// The settings the input gives under "settings"; false with the message naming the first value
// that does not convert.
bool settingsOf(const QJsonObject& input, LocalSettings& settings, QString* error)
{
    // A missing or non-object "settings" reads as an empty object, so every value then reads as
    // the empty text.
    const QJsonObject s = input.value(QStringLiteral("settings")).toObject();
    if (!valueOf(text(s, QStringLiteral("xiaoquno")), settings.communityNumber,
            QStringLiteral("小区号不是有效的数字：“%1”"), error))
        return false;
    const std::array<QString, 10> passwords = texts<10>(s.value(QStringLiteral("PW")));
    const std::array<QString, 10> dates = texts<10>(s.value(QStringLiteral("DD")));
    // For each index the password is checked before the date, and the first failure stops the
    // loop. For example, PW[2] = "abc" gives the password message numbered 3.
    for (int i = 0; i < 10; ++i) {
        const QString n = QString::number(i + 1);
        if (!valueOf(passwords[size_t(i)], settings.callPasswords[size_t(i)],
                QStringLiteral("物业密码") + n + QStringLiteral("不是有效的32位整数：“%1”"), error)
            || !valueOf(dates[size_t(i)], settings.callPasswordDates[size_t(i)],
                QStringLiteral("日期") + n + QStringLiteral("不是有效的日期：“%1”（应为yyyy-MM-dd）"), error))
            return false;
    }
    return true;
}

// The refusal of a text that is no number (%1 the text), naming the field.
QString notANumber(const QString& field)
{
    return field + QStringLiteral("不是有效的数字：“%1”");
}

// A number a card carries: none for the empty text; false with the message naming the field
// for a text that is no number.
bool numberOnCard(const QString& text, const QString& field, std::optional<int>& number, QString* error)
{
    return valueOf(text, number, notANumber(field), error);
}

// The numbers of a list card; false with the message naming the field for a text that is no
// number, the empty one included.
bool numbersOnCard(const QStringList& texts, const QString& field, QVector<int>& numbers, QString* error)
{
    for (const QString& text : texts) {
        std::optional<int> number;
        // Here an empty text reads as no number and is refused, whereas numberOnCard accepts it as
        // none.
        if (!Db::Text::read(text, number) || !number) {
            *error = notANumber(field).arg(text);
            return false;
        }
        numbers << *number;
    }
    return true;
}

// The owner card's input; false with the message when a limit does not convert.
bool ownerOf(const QJsonObject& in, Owner& owner, QString* error)
{
    // The three numbers are taken in this order, and the first that fails stops the owner.
    if (!takeNumber(in, "ID", owner.number, error) || !takeNumber(in, "Pas", owner.password, error)
        || !takeNumber(in, "PayDayTimes", owner.topUpCounter, error))
        return false;
    if (!takeLimits(in.value(QStringLiteral("UEnable")).toObject(), owner.limits, error))
        return false;
    const QJsonArray devs = in.value(QStringLiteral("Devs")).toArray();
    // At most eight Devs entries are read. Further entries are ignored, and slots without an entry
    // keep the Owner's defaults.
    for (int s = 0; s < 8 && s < devs.size(); ++s) {
        const QJsonObject dev = devs.at(s).toObject();
        if (!numberOnCard(text(dev, QStringLiteral("Num")), QStringLiteral("电梯%1控制器号").arg(s + 1),
                owner.elevators[s].number, error))
            return false;
        owner.elevators[s].floors = FloorSet::fromLooseText(text(dev, QStringLiteral("Floors")));
        owner.elevators[s].roomNumber = text(dev, QStringLiteral("PassNum"));
    }
    return true;
}

// The elevator number card's input; false with the message naming the first field that does
// not convert. The clock is set when both NowDate and NowTime are given.
bool elevatorOf(const QJsonObject& in, Elevator& d, QString* error)
{
    if (!numberOnCard(text(in, QStringLiteral("Num")), QStringLiteral("电梯编号"), d.number, error))
        return false;
    d.floorOrder = text(in, QStringLiteral("FDefine"));
    // Each row pairs an input key and a field caption with the Elevator member it fills through a
    // pointer to member. One loop then reads all seven numbers in table order and stops at the
    // first that fails.
    const struct {
        const char* key;
        const char* field;
        int Elevator::*value;
    } numbers[] = { { "TOpen", "楼层开放时间", &Elevator::openTime },
        { "TPress", "自动选层时间", &Elevator::autoFloorTime },
        { "TPublic", "公共开放时间", &Elevator::publicTime },
        { "TUnion", "访客联动时间", &Elevator::visitorLinkTime },
        { "FDown", "地下楼层", &Elevator::basements }, { "FTop", "顶层楼层", &Elevator::topFloor },
        { "FPub", "公共楼层", &Elevator::publicFloor } };
    for (const auto& n : numbers) {
        const QString t = text(in, QString::fromLatin1(n.key));
        if (!Db::Text::read(t, d.*n.value)) {
            *error = QStringLiteral("%1不是有效的数字：“%2”").arg(QString::fromUtf8(n.field), t);
            return false;
        }
    }
    const QString date = text(in, QStringLiteral("NowDate"));
    const QString time = text(in, QStringLiteral("NowTime"));
    // Unless both texts are given, the clock is left as the Elevator had it and no error is
    // raised.
    if (date.isEmpty() || time.isEmpty())
        return true;
    d.clock = QDateTime(ParseDateText(date), ParseTimeText(time));
    // A bad date is reported before a bad time. The result follows the validity of the combined
    // clock.
    if (!d.clock.date().isValid())
        *error = QStringLiteral("系统日期不是有效的日期：“%1”（应为yyyy-MM-dd）").arg(date);
    else if (!d.clock.time().isValid())
        *error = QStringLiteral("系统时间不是有效的时间：“%1”（应为HH:mm:ss）").arg(time);
    return d.clock.isValid();
}

FunctionChoices functionChoicesOf(const QJsonObject& in)
{
    FunctionChoices c;
    // The keys are the builder's input names and are used as they stand; an absent key gives -1
    // through chosen.
    c.ownerCardType = chosen(in, QStringLiteral("spSkinComboBox4"));
    c.propertyCardType = chosen(in, QStringLiteral("spSkinComboBox5"));
    c.rs485Protocol1 = chosen(in, QStringLiteral("spSkinComboBox3"));
    c.rs485Protocol2 = chosen(in, QStringLiteral("spSkinComboBox2"));
    return c;
}

SectorKeyInput sectorKeyOf(const QJsonObject& in)
{
    SectorKeyInput k;
    // The five sector numbers are read from these inputs in this order, each through
    // optionalNumberFromText.
    const char* edits[5] = { "spSkinEdit1", "spSkinEdit6", "spSkinEdit9", "spSkinEdit10", "spSkinEdit11" };
    for (int i = 0; i < 5; ++i)
        k.sectors[i] = optionalNumberFromText(text(in, QLatin1String(edits[i])));
    k.keyType = chosen(in, QStringLiteral("spSkinComboBox6"));
    k.keyText = text(in, QStringLiteral("spSkinEdit12"));
    return k;
}

// The image only: the owner and property kinds are issued by their own commands.
SettingCard imageOnly(CardImageBuilder image)
{
    // Only the image is set; every other SettingCard member keeps its default.
    SettingCard card;
    card.image = std::move(image);
    return card;
}

// An image that cannot be built: the input says why.
CardImageBuilder failing(const QString& message)
{
    // The message is captured by value and reported each time the builder runs; a null error
    // pointer is allowed.
    return [message](const LocalSettings&, CardImage&, QString* error) {
        if (error)
            *error = message;
        return false;
    };
}

SettingCard timeCardOf(const QJsonObject& in)
{
    // Without "now" the card carries the clock of the moment it is made.
    const QString now = text(in, QStringLiteral("now"));
    if (now.isEmpty())
        return SettingCards::timeCard();
    // The text must match the pattern exactly; any other layout yields an invalid QDateTime.
    const QDateTime at = QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    SettingCard card = SettingCards::timeCard(at);
    // The card is still built from the invalid time, but its image is replaced by a failing
    // builder, so the error surfaces when the image is made.
    if (!at.isValid())
        card.image = failing(QStringLiteral("now不是有效的时间：“%1”（应为yyyy-MM-dd HH:mm:ss）").arg(now));
    return card;
}

TimedControlInput timedControlOf(const QJsonObject& in)
{
    TimedControlInput t;
    const QJsonArray week = in.value(QStringLiteral("Yzweek")).toArray();
    // Up to seven weekday flags are read; missing ones keep TimedControlInput's defaults.
    for (int i = 0; i < 7 && i < week.size(); ++i)
        t.weekdays[i] = week.at(i).toBool();
    t.start = ParseTimeText(text(in, QStringLiteral("Yzstime")));
    t.end = ParseTimeText(text(in, QStringLiteral("Yzetime")));
    t.mainFloor = tick(in, QStringLiteral("Tmainfloor"));
    t.floorBits = text(in, QStringLiteral("floorBits"));
    return t;
}

FactorySettingInput factorySettingOf(const QJsonObject& in)
{
    FactorySettingInput f;
    f.communityNumber = optionalNumberFromText(text(in, QStringLiteral("spSkinEdit13")));
    f.choices = functionChoicesOf(in);
    f.blacklistKind = chosen(in, QStringLiteral("spSkinComboBox7"));
    f.sectorKey = sectorKeyOf(in);
    f.usageLog = tick(in, QStringLiteral("spSkinCheckRadioBox3"));
    f.clearUsageLog = tick(in, QStringLiteral("spSkinCheckRadioBox4"));
    f.clearBlacklist = tick(in, QStringLiteral("spSkinCheckRadioBox5"));
    f.clearControlStates = tick(in, QStringLiteral("spSkinCheckRadioBox6"));
    return f;
}

OwnerCardChangeInput ownerCardChangeOf(const QJsonObject& in)
{
    OwnerCardChangeInput c;
    c.oldCheckWord = optionalNumberFromText(text(in, QStringLiteral("spSkinEdit14")));
    c.newCheckWord = optionalNumberFromText(text(in, QStringLiteral("spSkinEdit17")));
    c.transitionDate = ParseDateText(text(in, QStringLiteral("spSkinDateEdit1")));
    c.dateLimit = ParseDateText(text(in, QStringLiteral("spSkinDateEdit2")));
    c.unlimitedAfterTransition = tick(in, QStringLiteral("spSkinCheckRadioBox2"));
    return c;
}

std::array<bool, 6> clearItemsOf(const QJsonObject& in)
{
    std::array<bool, 6> crb {};
    // Keys Crb1 to Crb6 fill indices 0 to 5, and absent keys read false through tick.
    for (int i = 0; i < 6; ++i)
        crb[i] = tick(in, QStringLiteral("Crb%1").arg(i + 1));
    return crb;
}

} // namespace

// The kinds in the order the usage lists them.
const std::vector<CardKind>& cardKinds()
{
    using In = const QJsonObject&;
    // The table is a function-local static, built on the first call and kept, so the pointers
    // findCardKind returns stay valid. The third field is false for exactly the first five kinds.
    static const std::vector<CardKind> table {
        { QStringLiteral("owner"),
            [](In in) {
                Owner owner;
                QString problem;
                // A conversion failure is returned as a card whose image fails with the message,
                // so the lambda always yields a SettingCard.
                if (!ownerOf(in, owner, &problem))
                    return imageOnly(failing(problem));
                // The parsed owner and the first eight address captions are copied into the
                // builder, which later runs over whatever settings it is given.
                return imageOnly([owner, addresses = texts<8>(in.value(QStringLiteral("addresses")))](
                                     const LocalSettings& s, CardImage& image, QString* error) {
                    return BuildOwnerCardImage(s, owner, addresses, image, error);
                });
            },
            false },
        { QStringLiteral("owner-blacklist"),
            [](In in) {
                std::optional<int> elevator;
                QString problem;
                if (!numberOnCard(
                        text(in, QStringLiteral("KZQList")), QStringLiteral("控制器号"), elevator, &problem))
                    return imageOnly(failing(problem));
                QVector<int> owners;
                // Every blacklist entry must be a number; an empty entry is refused.
                if (!numbersOnCard(captions(in.value(QStringLiteral("KZQHMDlist"))),
                        QStringLiteral("黑名单业主编号"), owners, &problem))
                    return imageOnly(failing(problem));
                return imageOnly(
                    [elevator, owners](const LocalSettings& s, CardImage& image, QString* error) {
                        return BuildOwnerBlacklistImage(s, elevator, owners, image, error);
                    });
            },
            false },
        { QStringLiteral("property"),
            [](In in) {
                PropertyCard card;
                const QString date = text(in, QStringLiteral("DisDay"));
                // The validity date is checked before the card number, so a bad date is reported
                // first.
                if (!Db::Text::read(date, card.validUntil))
                    return imageOnly(
                        failing(QStringLiteral("有效日期不是有效的日期：“%1”（应为yyyy-MM-dd）").arg(date)));
                QString problem;
                if (!numberOnCard(
                        text(in, QStringLiteral("ID")), QStringLiteral("卡号"), card.number, &problem))
                    return imageOnly(failing(problem));
                return imageOnly([card](const LocalSettings& s, CardImage& image, QString* error) {
                    return BuildPropertyCardImage(s, card, image, error);
                });
            },
            false },
        { QStringLiteral("property-cancel"),
            [](In in) {
                QVector<int> cards;
                QString problem;
                if (!numbersOnCard(captions(in.value(QStringLiteral("yzxwycardlv"))),
                        QStringLiteral("已注销物业卡号"), cards, &problem))
                    return imageOnly(failing(problem));
                return imageOnly([cards](const LocalSettings& s, CardImage& image, QString* error) {
                    return BuildPropertyCancelImage(s, cards, image, error);
                });
            },
            false },
        { QStringLiteral("property-password"), [](In) { return imageOnly(BuildPropertyPasswordImage); },
            false },
        { QStringLiteral("elevator-number"),
            [](In in) {
                Elevator elevator;
                QString problem;
                if (!elevatorOf(in, elevator, &problem))
                    return imageOnly(failing(problem));
                return imageOnly([elevator](const LocalSettings& s, CardImage& image, QString* error) {
                    return BuildElevatorNoCard(s, elevator, image, error);
                });
            },
            true },
        { QStringLiteral("immediate-control"),
            [](In in) {
                return SettingCards::immediateControl(
                    tick(in, QStringLiteral("mainfloor")), text(in, QStringLiteral("floorBits")));
            },
            true },
        { QStringLiteral("timed-control"),
            [](In in) { return SettingCards::timedControl(timedControlOf(in)); }, true },
        { QStringLiteral("switch"), [](In) { return SettingCards::switchCard(); }, true },
        { QStringLiteral("control-disable"), [](In) { return SettingCards::controlDisable(); }, true },
        { QStringLiteral("function1"),
            [](In in) {
                return SettingCards::functionCard1(
                    tick(in, QStringLiteral("sx1")), tick(in, QStringLiteral("sx2")));
            },
            true },
        { QStringLiteral("function"), [](In in) { return SettingCards::functionCard(functionChoicesOf(in)); },
            true },
        { QStringLiteral("clear"), [](In in) { return SettingCards::clearCard(clearItemsOf(in)); }, true },
        { QStringLiteral("number-lock"), [](In) { return SettingCards::numberLock(); }, true },
        { QStringLiteral("function-lock"), [](In) { return SettingCards::functionLock(); }, true },
        { QStringLiteral("time"), timeCardOf, true },
        { QStringLiteral("wipe"), [](In) { return SettingCards::dataWipe(); }, true },
        { QStringLiteral("sector-setting"),
            [](In in) { return SettingCards::sectorSetting(sectorKeyOf(in)); }, true },
        { QStringLiteral("sector-lock"), [](In) { return SettingCards::sectorLock(); }, true },
        { QStringLiteral("factory-setting"),
            [](In in) { return SettingCards::factorySetting(factorySettingOf(in)); }, true },
        { QStringLiteral("owner-change"),
            [](In in) { return SettingCards::ownerCardChange(ownerCardChangeOf(in)); }, true },
        { QStringLiteral("property-change"),
            [](In in) {
                return SettingCards::propertyCardChange(
                    optionalNumberFromText(text(in, QStringLiteral("spSkinEdit18"))),
                    tick(in, QStringLiteral("spSkinCheckRadioBox8")));
            },
            true },
        { QStringLiteral("record-transfer"),
            [](In in) {
                return SettingCards::recordTransfer(
                    optionalNumberFromText(text(in, QStringLiteral("spSkinEdit19"))));
            },
            true },
        { QStringLiteral("record-clear"), [](In) { return SettingCards::recordClear(); }, true },
    };
    return table;
}

const CardKind* findCardKind(const QString& name)
{
    const auto& table = cardKinds();
    const auto found = std::find_if(
        table.begin(), table.end(), [&name](const CardKind& kind) { return kind.name == name; });
    // Returns the first kind whose name matches exactly, as a pointer into the static table.
    return found == table.end() ? nullptr : &*found;
}

QString cardKindList(bool settingCardsOnly)
{
    QStringList list;
    for (const CardKind& kind : cardKinds())
        if (kind.settingCard || !settingCardsOnly)
            list << kind.name;
    return list.join(QStringLiteral(", "));
}

int runCardImage(const QStringList& arguments, CliStreams& io)
{
    QCommandLineParser parser;
    // This command has no --database option; the settings come only from the input.
    parser.addOption(QCommandLineOption(QStringLiteral("input"), QString(), QStringLiteral("FILE")));
    const bool parsed = parseArgs(parser, arguments, io);
    const QStringList words = parser.positionalArguments();
    const CardKind* kind = findCardKind(words.value(0));
    if (!parsed || words.size() != 1 || !kind) {
        // The unknown-kind line is added only when the arguments parsed and named exactly one
        // word; otherwise only the usage follows.
        if (parsed && words.size() == 1)
            io.err << "未知的卡类型: " << words.at(0) << "\n";
        io.err << "用法: liftcard-cli card image KIND [--input FILE]\n  KIND: " << cardKindList(false)
               << "\n";
        return 2;
    }
    const QString inputPath = parser.value(QStringLiteral("input"));

    QJsonObject input;
    if (!readInputObject(inputPath, io, input))
        return 1;
    LocalSettings settings;
    CardImage image;
    QString error;
    // Short-circuit: the kind's card is made only after the settings convert, and the first error
    // from either step is printed.
    if (!settingsOf(input, settings, &error) || !kind->card(input).image(settings, image, &error)) {
        io.err << error << "\n";
        return 1;
    }
    // One block per line in image order, the layout readBlockLines reads.
    for (const QString& block : image.blocks)
        io.out << block << "\n";
    return 0;
}
