// blacklist add|remove ELEVATOR OWNER...: the blacklist card of an elevator and the owners'
// flags, through the same register code as the dialog "黑名单".

#include "cli/Commands.h"

#include "registers/Blacklist.h"
#include "registers/ElevatorRegister.h"
#include "registers/NumberText.h"

#include <QSet>

namespace {

const char kUsage[]
    = "用法: liftcard-cli blacklist add|remove ELEVATOR OWNER... [--port NAME] [--key-change] "
      "[--database PATH]\n";

// The entries of list whose numbers were named, in list order; the words that name none of them
// go to *missing as given.
QVector<Blacklist::Entry> pick(
    const QVector<Blacklist::Entry>& list, const QStringList& words, QStringList* missing)
{
    // Words are read with numberFromText, and the set collapses repeats, so naming 5 twice picks
    // owner 5 once.
    QSet<int> wanted;
    for (const QString& w : words)
        wanted.insert(numberFromText(w));
    QVector<Blacklist::Entry> out;
    for (const Blacklist::Entry& e : list)
        if (wanted.remove(e.number))
            out.append(e);
    // Unmatched words are reported as typed, once for each time they appear.
    for (const QString& w : words)
        if (wanted.contains(numberFromText(w)))
            *missing << w;
    return out;
}

QVector<Blacklist::Entry> without(
    const QVector<Blacklist::Entry>& list, const QVector<Blacklist::Entry>& taken)
{
    QSet<int> numbers;
    for (const Blacklist::Entry& e : taken)
        numbers.insert(e.number);
    QVector<Blacklist::Entry> out;
    for (const Blacklist::Entry& e : list)
        if (!numbers.contains(e.number))
            out.append(e);
    return out;
}

} // namespace

int runBlacklist(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addDatabaseOption(parser);
    addPortOption(parser);
    parser.addOption(QCommandLineOption(QStringLiteral("key-change"), QStringLiteral("自动修改IC卡密码")));
    if (!parseArgs(parser, args, io))
        return 2;
    const QStringList words = parser.positionalArguments();
    const QString action = words.value(0);
    if ((action != QLatin1String("add") && action != QLatin1String("remove")) || words.size() < 3) {
        io.err << kUsage;
        return 2;
    }
    if (!openExistingDatabase(databasePath(parser), io))
        return 1;

    Elevator elevator;
    QString error;
    // An empty error means the lookup simply found no elevator, which gets its own message.
    if (!ElevatorRegister::LoadElevator(ElevatorRegister::numberFromText(words.at(1)), elevator, &error)) {
        io.err << (error.isEmpty() ? QStringLiteral("没有编号为 %1 的电梯").arg(words.at(1)) : error) << "\n";
        return 1;
    }
    Blacklist::Lists lists;
    if (!Blacklist::ownersOf(elevator.name, lists, &error)) {
        io.err << error << "\n";
        return 1;
    }
    const bool adding = action == QLatin1String("add");
    QStringList missing;
    // add picks from the owners still active on the elevator, and remove picks from those already
    // blacklisted. Naming an owner from the wrong list therefore lands in missing.
    const QVector<Blacklist::Entry> chosen
        = pick(adding ? lists.active : lists.blacklisted, words.mid(2), &missing);
    if (!missing.isEmpty()) {
        io.err << (adding ? "不是该电梯的正常用户：" : "不在该电梯的黑名单中：")
               << missing.join(QLatin1Char(',')) << "\n";
        return 1;
    }
    // Only adding can exceed the blacklist's capacity, so removal skips this check.
    if (adding && Blacklist::exceedsCapacity(chosen.size(), lists.blacklisted.size())) {
        io.err << "黑名单数量超出上限!\n";
        return 1;
    }
    // add builds the complete new blacklist. remove builds the remaining list and also passes the
    // entries taken off.
    const Blacklist::CardJob job = adding
        ? Blacklist::addJob(elevator, Blacklist::withAdded(lists.blacklisted, chosen))
        : Blacklist::removeJob(elevator, without(lists.blacklisted, chosen), chosen);
    bool changeKeys = false;
    // The key choice is settled only after every list check. A settings failure exits as
    // CardNotWritten because no card was touched.
    if (!keyChangeWanted(parser.isSet(QStringLiteral("key-change")), io, &changeKeys))
        return CardNotWritten;
    return finishCardCommand(makeCard(job.build, changeKeys, {}, job.after, portOption(parser)), io);
}
