// The property card commands: property add|edit|show|list|delete|cancel|passwords and
// card issue property.

#include "cli/Commands.h"

#include "cards/PropertyCards.h"
#include "db/TextColumns.h"
#include "registers/NumberText.h"
#include "registers/PropertyRegister.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char kUsage[] = "用法: liftcard-cli property add|edit [--input FILE] | show NUM | list [--search "
                      "卡号|姓名|所属部门 TEXT] | delete NUM\n"
                      "       liftcard-cli property cancel --cancelled N,N,... [--port NAME]\n"
                      "       liftcard-cli property passwords --input FILE [--port NAME]\n"
                      "       (每个命令都可加 --database PATH)\n";

// The JSON keys of a property card with the texts the database keeps for its fields.
// The number goes to the register as read: a text that is no number reaches it as kNotANumber.
const std::vector<Db::TextColumn<PropertyCard>> kKeys = {
    { QStringLiteral("ID"), [](const PropertyCard& c) { return numberText(c.number); },
        [](const QString& text, PropertyCard& c) {
            // Reading the ID never fails, so applyJson never rejects it. The register decides
            // whether the number it holds can be used.
            c.number = optionalNumberFromText(text);
            return true;
        } },
    Db::column<PropertyCard>("Name", &PropertyCard::name),
    Db::column<PropertyCard>("Tel", &PropertyCard::phone),
    Db::column<PropertyCard>("Addr", &PropertyCard::address),
    Db::flagColumn<PropertyCard>("Disable", "1", "0", &PropertyCard::cancelled),
    Db::column<PropertyCard>("DisDay", &PropertyCard::validUntil),
    Db::column<PropertyCard>("info", &PropertyCard::remarks),
};

QString jsonText(const QJsonValue& v)
{
    // A JSON number becomes integer text, so 5 becomes "5", and a string is kept as is. For other
    // types, including null and an absent key, toString() gives an empty string.
    return v.isDouble() ? QString::number(v.toInteger()) : v.toString();
}

QJsonObject toJson(const PropertyCard& card)
{
    QJsonObject o;
    // Every key in kKeys is written, each field through its column's writer. The output therefore
    // always has the same set of keys.
    for (const Db::TextColumn<PropertyCard>& k : kKeys)
        o.insert(k.name, k.write(card));
    return o;
}

// The keys present in the object replace the card's fields; false with the message when a
// value does not convert.
bool applyJson(const QJsonObject& o, PropertyCard& card, QString* error)
{
    // Keys are converted in the order of kKeys and stop at the first bad value. Fields converted
    // before it stay changed in card.
    for (const Db::TextColumn<PropertyCard>& k : kKeys) {
        const QString text = jsonText(o.value(k.name));
        // Absent keys are skipped. A key present with null or another non-text value is read as
        // empty text.
        if (o.contains(k.name) && !k.read(text, card)) {
            *error = k.name == QLatin1String("DisDay")
                ? QStringLiteral("有效期至“%1”不是有效的日期!").arg(text)
                : QStringLiteral("%1的值“%2”无效!").arg(k.name, text);
            return false;
        }
    }
    return true;
}

int fail(CliStreams& io, const QString& message)
{
    io.err << message << "\n";
    return 1;
}

QString notFound(const QString& number)
{
    return QStringLiteral("没有卡号为 %1 的物业卡").arg(number);
}

// A card number given to a command as the register reads it; false with the register's message
// for a number no card can have (a text that is no number among them).
bool givenNumber(const QString& text, int& number, QString* error)
{
    // The text is first read as the register reads it, then checked by numberProblem. An empty
    // problem is the only case that counts as a usable number.
    number = PropertyRegister::numberFromText(text);
    *error = PropertyRegister::numberProblem(number);
    return error->isEmpty();
}

// The card of a number given to a command; false with the message written when there is none.
bool loadGiven(const QString& text, PropertyCard& card, CliStreams& io)
{
    int number = 0;
    QString error;
    // The number check runs first, so LoadPropertyCard only sees usable numbers. An empty error
    // after a failed load means there is no card with that number.
    if (givenNumber(text, number, &error) && PropertyRegister::LoadPropertyCard(number, card, &error))
        return true;
    fail(io, error.isEmpty() ? notFound(text) : error);
    return false;
}

int add(const QJsonObject& input, CliStreams& io)
{
    PropertyCard card;
    QString error;
    if (!applyJson(input, card, &error))
        return fail(io, error);
    // A card whose ID was absent, or gave no number, is added under the next free number. Any card
    // that holds a number is added under that number.
    const bool saved = card.number
        ? PropertyRegister::SavePropertyCard(card, PropertyRegister::SaveMode::Add, &error)
        : PropertyRegister::AddWithNextNumber(card, &error);
    if (!saved)
        return fail(io, error);
    PropertyRegister::LoadPropertyCard(*card.number, card); // as stored: active, the date normalised
    io.out << "物业卡信息保存成功!\n";
    io.out << QJsonDocument(toJson(card)).toJson(QJsonDocument::Compact) << "\n";
    return 0;
}

int edit(const QJsonObject& input, CliStreams& io)
{
    // edit requires an ID. It loads the stored card and lays the input over it, so keys left out
    // keep their stored values.
    const QString number = jsonText(input.value(QStringLiteral("ID")));
    if (number.isEmpty())
        return fail(io, QStringLiteral("输入缺少物业卡号 ID"));
    PropertyCard card;
    if (!loadGiven(number, card, io))
        return 1;
    QString error;
    if (!applyJson(input, card, &error)
        || !PropertyRegister::SavePropertyCard(card, PropertyRegister::SaveMode::Edit, &error))
        return fail(io, error);
    io.out << "物业卡信息保存成功!\n";
    return 0;
}

int show(const QString& number, CliStreams& io)
{
    PropertyCard card;
    if (!loadGiven(number, card, io))
        return 1;
    io.out << QJsonDocument(toJson(card)).toJson(QJsonDocument::Compact) << "\n";
    return 0;
}

int list(const QString& field, const QString& text, CliStreams& io)
{
    QVector<PropertyCard> cards;
    QString error;
    bool ok = false;
    if (field.isEmpty()) {
        ok = PropertyRegister::all(cards, &error);
    } else {
        // The --search value must name one of the register's search fields. Its position in that
        // list is the SearchField passed to search.
        const int index = int(PropertyRegister::searchFields().indexOf(field));
        if (index < 0) {
            io.err << "--search 的字段应为 卡号、姓名 或 所属部门\n";
            return 2;
        }
        ok = PropertyRegister::search(PropertyRegister::SearchField(index), text, cards, &error);
    }
    if (!ok)
        return fail(io, error);
    for (const PropertyCard& card : cards)
        io.out << PropertyRegister::rowCells(card).join(QLatin1Char('\t')) << "\n";
    return 0;
}

int remove(const QString& text, CliStreams& io)
{
    int number = 0;
    QString error;
    // A number that does not read fails before the delete is tried. A delete that does not return
    // exactly 1, and leaves no error text, is reported as not found.
    if (!givenNumber(text, number, &error) || PropertyRegister::DeletePropertyCard(number, &error) != 1)
        return fail(io, error.isEmpty() ? notFound(text) : error);
    io.out << "已删除物业卡 " << number << "\n";
    return 0;
}

int cancelCard(const QString& cancelledList, const QString& port, CliStreams& io)
{
    QVector<int> cancelled;
    QString error;
    // Empty items are skipped, so "3,,5," yields 3 and 5. Each item must be a usable number. A
    // repeated number keeps only its first place.
    for (const QString& text : cancelledList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        int number = 0;
        if (!givenNumber(text, number, &error))
            return fail(io, error);
        if (!cancelled.contains(number)) // a number twice on the card would take two of its places
            cancelled << number;
    }
    QVector<PropertyCard> cards;
    if (!PropertyRegister::all(cards, &error))
        return fail(io, error);
    // A card whose stored number does not read cannot be named, on the card or in the flags.
    QVector<int> known, active;
    // known collects every stored number that reads. active collects those among them that are not
    // being cancelled, and is passed to the recorder together with the cancelled list.
    for (const PropertyCard& c : cards) {
        if (!c.number)
            continue;
        known << *c.number;
        if (!cancelled.contains(*c.number))
            active << *c.number;
    }
    // Every number to cancel must belong to an existing card before anything is written.
    for (const int n : cancelled)
        if (!known.contains(n))
            return fail(io, notFound(QString::number(n)));
    // cancelListProblem checks the list as a whole. Its message ends the command before the reader
    // is used.
    const QString problem = PropertyRegister::cancelListProblem(cancelled);
    if (!problem.isEmpty())
        return fail(io, problem);
    bool changeKeys = false;
    // The key-change choice is settled before the reader is touched. If it fails, the command ends
    // with exit 1 and nothing is written to the card.
    if (!keyChangeWanted(false, io, &changeKeys))
        return 1;
    // makeCard gets the image builder for the cancelled list and the recorder built from both
    // lists. finishCardCommand turns its outcome into output and an exit code.
    return finishCardCommand(makeCard(PropertyRegister::cancelCardBuilder(cancelled), changeKeys, {},
                                 PropertyRegister::cancelledFlagsRecorder(cancelled, active), port),
        io);
}

int passwords(const QJsonObject& input, const QString& port, CliStreams& io)
{
    // A missing or non-array PW gives an empty list. At most kCallPasswords entries are taken,
    // each at its own index, and slots beyond the list keep pw's defaults.
    const QJsonArray list = input.value(QStringLiteral("PW")).toArray();
    if (list.size() > PropertyRegister::kCallPasswords)
        return fail(io, QStringLiteral("PW 最多十个密码"));
    PropertyRegister::CallPasswords pw;
    for (int i = 0; i < int(list.size()); ++i)
        pw[size_t(i)] = optionalLongNumberFromText(jsonText(list.at(i)));
    QString error;
    // The passwords are saved to the database before the card is written. A card write that fails
    // afterwards leaves them saved.
    if (!PropertyRegister::saveCallPasswords(pw, &error))
        return fail(io, error);
    bool changeKeys = false;
    if (!keyChangeWanted(false, io, &changeKeys))
        return 1;
    return finishCardCommand(
        makeCard(BuildPropertyPasswordImage, changeKeys, {}, cardOfKind(QStringLiteral("物业密码卡")), port),
        io);
}

} // namespace

int runProperty(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addDatabaseOption(parser);
    const QCommandLineOption input(
        QStringLiteral("input"), QStringLiteral("JSON输入文件"), QStringLiteral("FILE"));
    const QCommandLineOption search(
        QStringLiteral("search"), QStringLiteral("查询字段"), QStringLiteral("FIELD"));
    const QCommandLineOption cancelled(
        QStringLiteral("cancelled"), QStringLiteral("已注销的物业卡号"), QStringLiteral("N,N,..."));
    parser.addOptions({ input, search, cancelled });
    addPortOption(parser);
    if (!parseArgs(parser, args, io)) {
        io.err << kUsage;
        return 2;
    }
    const QStringList words = parser.positionalArguments();
    const QString action = words.value(0);
    const auto usage = [&io] {
        io.err << kUsage;
        return 2;
    };
    const bool withNumber = action == QLatin1String("show") || action == QLatin1String("delete");
    const bool withInput = action == QLatin1String("add") || action == QLatin1String("edit")
        || action == QLatin1String("passwords");
    if (withNumber && words.size() != 2)
        return usage();
    if ((withInput || action == QLatin1String("cancel")) && words.size() != 1)
        return usage();
    // list takes the search text as a second word only when --search is given, and otherwise takes
    // no word.
    if (action == QLatin1String("list") && words.size() != (parser.isSet(search) ? 2 : 1))
        return usage();
    if (action == QLatin1String("cancel") && !parser.isSet(cancelled))
        return usage();
    // Any action not handled above, including an empty one, is a usage fault before the database
    // is opened.
    if (!withNumber && !withInput && action != QLatin1String("list") && action != QLatin1String("cancel"))
        return usage();
    if (!openExistingDatabase(databasePath(parser), io))
        return 1;

    if (withNumber)
        return action == QLatin1String("show") ? show(words.at(1), io) : remove(words.at(1), io);
    if (action == QLatin1String("list"))
        return list(parser.value(search), words.value(1), io);
    if (action == QLatin1String("cancel"))
        return cancelCard(parser.value(cancelled), portOption(parser), io);
    // The JSON input is read only for add, edit and passwords.
    QJsonObject object;
    if (!readInputObject(parser.value(input), io, object))
        return 1;
    if (action == QLatin1String("add"))
        return add(object, io);
    if (action == QLatin1String("edit"))
        return edit(object, io);
    return passwords(object, portOption(parser), io);
}

int runCardIssueProperty(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addDatabaseOption(parser);
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("已注销的卡也继续发卡"));
    const QCommandLineOption operatorName(
        QStringLiteral("operator"), QStringLiteral("发卡记录中的操作员"), QStringLiteral("NAME"));
    parser.addOptions({ yes, operatorName });
    addPortOption(parser);
    if (!parseArgs(parser, args, io) || parser.positionalArguments().size() != 1) {
        io.err << "用法: liftcard-cli card issue property NUM [--yes] [--port NAME] [--operator NAME] "
                  "[--database PATH]\n";
        return 2;
    }
    if (!openExistingDatabase(databasePath(parser), io))
        return 1;
    PropertyCard card;
    if (!loadGiven(parser.positionalArguments().first(), card, io))
        return 1;
    bool changeKeys = false;
    if (!keyChangeWanted(false, io, &changeKeys))
        return 1;
    QString who = parser.value(operatorName);
    // Without --operator, the USER environment variable is used, and "liftcard-cli" when it is
    // unset.
    if (who.isEmpty())
        who = qEnvironmentVariable("USER", QStringLiteral("liftcard-cli"));
    const CardRoadOutcome outcome = PropertyRegister::MakePropertyCard(
        card, who, parser.isSet(yes), changeKeys, {}, portOption(parser));
    // A negative result carrying the confirmation text means MakePropertyCard stopped to ask
    // whether to go on. The command cannot ask, so it tells the user to add --yes and returns 1.
    if (outcome.result < 0 && outcome.message == PropertyRegister::issueConfirmationText()) {
        io.err << outcome.message << "（加 --yes 继续发卡）\n";
        return 1;
    }
    return finishCardCommand(outcome, io);
}
