// liftcard-cli lan ...: the remote commands to one elevator controller over the LAN bus.

#include "cli/Commands.h"

#include "lanbus/LanBusLink.h"
#include "registers/ElevatorRegister.h"
#include "registers/RemoteControl.h"

#include <QRegularExpression>

namespace {

const char kUsage[] = "用法: liftcard-cli lan floor-action ELEVATOR FLOOR\n"
                      "       liftcard-cli lan floor-open ELEVATOR [FLOOR...]\n"
                      "       liftcard-cli lan control-state ELEVATOR [--public] [FLOOR...]\n"
                      "       liftcard-cli lan set-time ELEVATOR\n"
                      "       liftcard-cli lan clear-recharge ELEVATOR\n"
                      "  [--address HOST[:PORT]] [--database PATH]\n";

// A floor below ground ("-2") would read as an option: such words are held back from the parser
// and put back among the positional arguments.
QStringList parseKeepingNegativeFloors(
    QCommandLineParser& parser, const QStringList& args, CliStreams& io, bool* ok)
{
    // Matches only a minus sign followed by digits, such as -2. Words such as --2 or -2a do not
    // match and reach the parser unchanged.
    static const QRegularExpression negative(QStringLiteral("^-\\d+$"));
    QStringList held;
    QStringList rest;
    for (const QString& a : args) {
        if (negative.match(a).hasMatch()) {
            // Each held floor is replaced by a placeholder that carries its index in held, so "-2
            // -1" becomes "@floor0 @floor1". The parser takes these as positional words.
            rest << QStringLiteral("@floor%1").arg(held.size());
            held << a;
        } else {
            rest << a;
        }
    }
    *ok = parseArgs(parser, rest, io);
    QStringList positional;
    for (const QString& p : parser.positionalArguments())
        positional << (p.startsWith(QLatin1String("@floor")) ? held.value(p.mid(6).toInt()) : p);
    return positional;
}

} // namespace

int runLan(const QStringList& args, CliStreams& io)
{
    // The verb is taken out before parsing and only the words after it are parsed. words therefore
    // starts with the elevator number, and floors is everything after that.
    const QString verb = args.value(0);
    QCommandLineParser parser;
    addDatabaseOption(parser);
    parser.addOption(QCommandLineOption(
        QStringLiteral("address"), QStringLiteral("网络模块地址"), QStringLiteral("HOST[:PORT]")));
    parser.addOption(QCommandLineOption(QStringLiteral("public"), QStringLiteral("公共层")));
    bool parsed = false;
    const QStringList words = parseKeepingNegativeFloors(parser, args.mid(1), io, &parsed);
    if (!parsed)
        return 2;
    const QStringList floors = words.mid(1);
    const bool oneFloor = verb == QLatin1String("floor-action");
    const bool anyFloors = verb == QLatin1String("floor-open") || verb == QLatin1String("control-state");
    const bool noFloors = verb == QLatin1String("set-time") || verb == QLatin1String("clear-recharge");
    // Checks the word count for each verb: floor-action needs exactly one floor, set-time and
    // clear-recharge need none, and floor-open and control-state take any number. --public is
    // allowed only with control-state. An unknown verb or a missing elevator also prints the usage
    // and returns 2.
    if (words.isEmpty() || !(oneFloor || anyFloors || noFloors) || (oneFloor && floors.size() != 1)
        || (noFloors && !floors.isEmpty())
        || (parser.isSet(QStringLiteral("public")) && verb != QLatin1String("control-state"))) {
        io.err << kUsage;
        return 2;
    }
    if (!openExistingDatabase(databasePath(parser), io))
        return 1;

    LocalSettings settings;
    if (!loadSettings(settings, io))
        return 1;
    QString error;
    Elevator elevator;
    // An empty error from LoadElevator means the number matched no elevator, so the message is
    // built here. Otherwise the register's own error is shown.
    if (!ElevatorRegister::LoadElevator(ElevatorRegister::numberFromText(words.first()), elevator, &error)) {
        io.err << (error.isEmpty() ? QStringLiteral("没有编号为 %1 的电梯").arg(words.first()) : error)
               << "\n";
        return 1;
    }
    QList<int> positions;
    // Floor words are turned into positions against this elevator only for floor-open and
    // control-state. floor-action passes its single floor word on as text.
    if (anyFloors && !RemoteControl::floorPositions(elevator, floors, &positions, &error)) {
        io.err << error << "\n";
        return 1;
    }
    // --address, when given, overrides the LAN bus address kept in the settings.
    const QString address = parser.isSet(QStringLiteral("address")) ? parser.value(QStringLiteral("address"))
                                                                    : settings.lanBusAddress;
    LanBusLink& link = LanBusLink::shared();
    if (!RemoteControl::useAddress(address, link, &error)) {
        io.err << error << "\n";
        // An address that useAddress rejects is reported as a usage fault, exit 2, like a bad
        // command line.
        return 2;
    }

    const QString community = numberText(settings.communityNumber);
    RemoteControl::Outcome outcome;
    // Every verb sends the community number from the settings, as text, together with the loaded
    // elevator over the shared link.
    if (oneFloor)
        outcome = RemoteControl::floorAction(community, elevator, floors, link);
    else if (verb == QLatin1String("floor-open"))
        outcome = RemoteControl::floorOpen(community, elevator, positions, link);
    else if (verb == QLatin1String("control-state"))
        outcome = RemoteControl::controlState(
            community, elevator, positions, parser.isSet(QStringLiteral("public")), link);
    else if (verb == QLatin1String("set-time"))
        outcome = RemoteControl::setTime(community, elevator, link);
    else
        outcome = RemoteControl::clearRecharge(community, elevator, link);
    (outcome.accepted ? io.out : io.err) << outcome.message << "\n";
    return outcome.accepted ? 0 : 1;
}
