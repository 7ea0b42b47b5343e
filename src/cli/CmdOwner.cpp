// owner add|edit --input FILE, owner show NUM, owner list [--search FIELD TEXT],
// owner delete NUM: the owner register with the keys of the owner record; owner import and
// owner export are CmdOwnerSheet's.

#include "cli/Commands.h"
#include "cli/OwnerJson.h"

#include "db/TextColumns.h"

#include "registers/ElevatorRegister.h"
#include "registers/OwnerRegister.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kUsage
    = QStringLiteral("用法: liftcard-cli owner add|edit [--input FILE] | show NUM | list [--search "
                     "卡号|姓名|住址 TEXT] | delete NUM | import FILE | export [--database PATH]\n");

// Gives a key's value as text for save's lookup. jsonText's error is discarded here, so a value it
// cannot convert is not reported; t then holds whatever jsonText left in it, which starts out
// empty.
QString text(const QJsonObject& o, const QString& key)
{
    QString t, ignored;
    jsonText(o.value(key), key, &t, &ignored);
    return t;
}

// Sets *field from the key when the input has it; false with the message for a value that is
// no text.
bool take(const QJsonObject& o, const char* key, QString* field, QString* error)
{
    // An absent key returns true and leaves *field untouched. This is how an edit keeps the
    // owner's current value for every key the input leaves out.
    const QString k = QString::fromLatin1(key);
    return !o.contains(k) || jsonText(o.value(k), k, field, error);
}

// One slot from {"Num", "Floors" | "floors", "PassNum", "CtrNum"}: the elevator by its number,
// the floors as the 64-character floor string or as floor names.
bool slotOf(const QJsonObject& dev, OwnerElevator* slot, QString* error)
{
    *slot = OwnerElevator();
    QString number;
    if (!take(dev, "Num", &number, error))
        return false;
    // A Num that is missing or blank leaves the slot at its default and still succeeds, so such an
    // entry empties that slot.
    number = number.trimmed();
    if (number.isEmpty())
        return true;
    Elevator elevator;
    if (!ElevatorRegister::LoadElevator(ElevatorRegister::numberFromText(number), elevator, error)) {
        // LoadElevator failing without an error text means the number simply matched no elevator.
        if (error->isEmpty())
            *error = QStringLiteral("没有编号为%1的电梯!").arg(number);
        return false;
    }
    *slot = OwnerRegister::slotFor(elevator);
    // PassNum and CtrNum are laid over the slot that slotFor built from the elevator. When they
    // are absent, the values slotFor gave are kept.
    if (!take(dev, "PassNum", &slot->roomNumber, error) || !take(dev, "CtrNum", &slot->autoValue, error))
        return false;
    // "Floors" wins when both spellings are present. If neither is present, "floors" is used: the
    // value is then not an array, take sees an absent key, and floorsFromText receives empty text.
    const char* floorsKey = dev.contains(QStringLiteral("Floors")) ? "Floors" : "floors";
    const QJsonValue floors = dev.value(QString::fromLatin1(floorsKey));
    // A value that is not an array is taken as the floor string. An array is taken as floor names,
    // which are resolved against the slot just filled from the elevator.
    if (!floors.isArray()) {
        QString floorText;
        return take(dev, floorsKey, &floorText, error)
            && OwnerRegister::floorsFromText(floorText, &slot->floors, error);
    }
    QStringList names;
    for (const QJsonValue& name : floors.toArray()) {
        // An empty name is appended first so that jsonText can write straight into it. A name that
        // is not text stops the whole slot with its error.
        names << QString();
        if (!jsonText(name, QStringLiteral("floors"), &names.last(), error))
            return false;
    }
    FloorSet set;
    // The names are resolved into a local set, and slot->floors is replaced only when every name
    // is accepted.
    if (!OwnerRegister::floorsFromNames(*slot, names, &set, error))
        return false;
    slot->floors = set;
    return true;
}

// The owner with the input's keys laid over it; a key left out keeps the owner's value.
bool applyInput(const QJsonObject& in, Owner* owner, QString* error)
{
    // UEnable is read even when absent: value() then gives an undefined value, toObject() turns it
    // into an empty object, and that empty object is handed to takeLimits.
    if (!takeLimits(in.value(QStringLiteral("UEnable")).toObject(), owner->limits, error))
        return false;
    // Each step stops at the first bad value and leaves the owner partly updated. save then
    // reports the error without saving.
    if (!takeNumber(in, "ID", owner->number, error) || !takeNumber(in, "Pas", owner->password, error)
        || !take(in, "Name", &owner->name, error) || !take(in, "Tel", &owner->phone, error)
        || !take(in, "Addr", &owner->address, error) || !take(in, "info", &owner->remarks, error))
        return false;
    // Without Devs, the owner's elevators stay exactly as loaded.
    if (!in.contains(QStringLiteral("Devs")))
        return true;
    // Entry i is slot i + 1; the register places what lies beyond the eighth, or refuses it.
    const QJsonArray devs = in.value(QStringLiteral("Devs")).toArray();
    OwnerElevators owned;
    // The slots are built from a fresh OwnerElevators rather than the owner's own. A Devs array
    // therefore replaces every slot, and slots beyond the array's length keep OwnerElevators'
    // defaults.
    for (int s = 0; s < devs.size(); ++s) {
        OwnerElevator slot;
        if (!slotOf(devs.at(s).toObject(), &slot, error))
            return false;
        if (s < OwnerRegister::kMaxElevators)
            owned.elevators.at(size_t(s)) = slot;
        else if ((slot.number || !slot.name.isEmpty()) && !OwnerRegister::addElevator(owned, slot, error))
            return false;
    }
    owner->elevators = owned.elevators;
    return true;
}

QJsonObject ownerJson(const Owner& o)
{
    // Builds show's JSON. Each elevator slot appears with its floors in two forms: "Floors" as the
    // stored floor text and "floors" as display names. The issued cards follow, each with its UID
    // and remarks.
    QJsonArray devs;
    for (const OwnerElevator& e : o.elevators) {
        QJsonArray floors;
        for (const QString& name : OwnerRegister::floorDisplay(e))
            floors.append(name.chopped(1)); // without "层"
        devs.append(QJsonObject { { "Num", numberText(e.number) }, { "CtrNum", e.autoValue },
            { "Floors", Db::Text::of(e.floors) }, { "floors", floors }, { "PassNum", e.roomNumber },
            { "Name", e.name }, { "FDown", Db::Text::of(e.basements) }, { "FTop", Db::Text::of(e.topFloor) },
            { "FDefine", e.floorOrder } });
    }
    QJsonArray cards;
    for (const IssuedCard& c : o.cards)
        cards.append(QJsonObject { { "Num", c.uid }, { "Cinfo", c.remarks } });
    return QJsonObject { { "ID", Db::Text::of(o.number) }, { "Pas", Db::Text::of(o.password) },
        { "Name", o.name }, { "Tel", o.phone }, { "Addr", o.address }, { "UEnable", limitsJson(o.limits) },
        { "PayDayTimes", Db::Text::of(o.topUpCounter) }, { "CreateDay", Db::Text::of(o.createdDate) },
        { "CreateTime", Db::Text::of(o.createdTime) }, { "info", o.remarks }, { "Devs", devs },
        { "CardCount", o.cardCount }, { "Cards", cards } };
}

int save(const QCommandLineParser& parser, bool add, CliStreams& io)
{
    QJsonObject input;
    if (!readInputObject(parser.value(QStringLiteral("input")), io, input))
        return 1;
    Owner owner;
    QString error;
    if (!add) {
        // For edit, the owner is first loaded by the input's ID so that applyInput lays the input
        // over the stored values. For add, it starts from a default Owner.
        const QString typed = text(input, QStringLiteral("ID")).trimmed();
        if (typed.isEmpty()) { // the owner to change is named by its number
            io.err << "请填写卡号\n";
            return 1;
        }
        if (!OwnerRegister::findOwner(OwnerRegister::numberFromText(typed), owner, &error)) {
            io.err << error << "\n";
            return 1;
        }
    }
    if (!applyInput(input, &owner, &error)) {
        io.err << error << "\n";
        return 1;
    }
    const auto mode = add ? OwnerRegister::SaveMode::Add : OwnerRegister::SaveMode::Edit;
    // An add whose ID is absent or zero goes to AddWithNextNumber. The number printed afterwards
    // is the one the save left in owner.
    const OwnerRegister::SaveResult saved = add && owner.number == 0
        ? OwnerRegister::AddWithNextNumber(owner, &error)
        : OwnerRegister::SaveOwner(owner, mode, &error);
    if (saved != OwnerRegister::SaveResult::Saved) {
        io.err << error << "\n";
        return 1;
    }
    io.out << OwnerRegister::savedText() << "\n"
           << "卡号：" << owner.number << "\n";
    return 0;
}

int show(const QString& number, CliStreams& io)
{
    Owner owner;
    QString error;
    if (!OwnerRegister::findOwner(OwnerRegister::numberFromText(number), owner, &error)) {
        io.err << error << "\n";
        return 1;
    }
    io.out << QString::fromUtf8(QJsonDocument(ownerJson(owner)).toJson(QJsonDocument::Indented));
    return 0;
}

int list(const QCommandLineParser& parser, CliStreams& io)
{
    QString error;
    QVector<OwnerRegister::ListRow> rows;
    if (parser.isSet(QStringLiteral("search"))) {
        // The --search value must be one of the register's search field names. Its index in that
        // list selects the SearchField, and -1 means the name is unknown. The search text is the
        // second positional word, after "list".
        const int field = int(OwnerRegister::searchFields().indexOf(parser.value(QStringLiteral("search"))));
        const QString text = parser.positionalArguments().value(1);
        if (field < 0 || parser.positionalArguments().size() != 2) {
            io.err << kUsage;
            return 2;
        }
        // An empty search text is a failure, exit 1, rather than a usage fault.
        if (text.isEmpty()) {
            io.err << "请先输入" << parser.value(QStringLiteral("search")) << "!\n";
            return 1;
        }
        rows = OwnerRegister::search(OwnerRegister::SearchField(field), text, &error);
    } else {
        rows = OwnerRegister::allRows(nullptr, &error);
    }
    // Failure is detected by a non-empty error, because search and allRows return rows rather than
    // a success flag.
    if (!error.isEmpty()) {
        io.err << error << "\n";
        return 1;
    }
    for (const OwnerRegister::ListRow& row : rows)
        io.out << QStringList(row.begin(), row.end()).join(QLatin1Char('\t')) << "\n";
    return 0;
}

int remove(const QString& number, CliStreams& io)
{
    QString error;
    // Only a return of exactly 1 counts as a deletion. Any other return without an error text is
    // reported as no owner with that number.
    if (OwnerRegister::DeleteOwner(OwnerRegister::numberFromText(number), &error) == 1) {
        io.out << "已删除卡号为" << number.trimmed() << "的用户\n";
        return 0;
    }
    io.err << (error.isEmpty() ? QStringLiteral("没有卡号为%1的用户!").arg(number) : error) << "\n";
    return 1;
}

} // namespace

int runOwner(const QStringList& args, CliStreams& io)
{
    // import and export are dispatched before this parser is built, so they are parsed with their
    // own options.
    if (args.value(0) == QLatin1String("import"))
        return runOwnerImport(args.mid(1), io);
    if (args.value(0) == QLatin1String("export"))
        return runOwnerExport(args.mid(1), io);
    QCommandLineParser parser;
    addDatabaseOption(parser);
    parser.addOption(
        QCommandLineOption(QStringLiteral("input"), QStringLiteral("JSON文件"), QStringLiteral("FILE")));
    parser.addOption(
        QCommandLineOption(QStringLiteral("search"), QStringLiteral("查询字段"), QStringLiteral("FIELD")));
    if (!parseArgs(parser, args, io))
        return 2;
    const QStringList words = parser.positionalArguments();
    const QString action = words.value(0);
    const bool needsNumber = action == QLatin1String("show") || action == QLatin1String("delete");
    const bool known = needsNumber || action == QLatin1String("add") || action == QLatin1String("edit")
        || action == QLatin1String("list");
    // add, edit and list are not limited here to a count of words. list with --search reads its
    // text from the second word.
    if (!known || (needsNumber && words.size() != 2)) {
        io.err << kUsage;
        return 2;
    }
    if (!openExistingDatabase(databasePath(parser), io))
        return 1;
    if (action == QLatin1String("add") || action == QLatin1String("edit"))
        return save(parser, action == QLatin1String("add"), io);
    if (action == QLatin1String("show"))
        return show(words.at(1), io);
    if (action == QLatin1String("delete"))
        return remove(words.at(1), io);
    return list(parser, io);
}
