#include "cli/Commands.h"

#include "cards/Clock.h"
#include "db/Database.h"
#include "registers/CardRoad.h"
#include "registers/ElevatorRegister.h"
#include "registers/SettingCards.h"

namespace {

const char kUsage[]
    = "用法: liftcard-cli elevator add [--num N] --name NAME [--open S] [--press S] [--visitor S]\n"
      "                              [--basements B] [--top T] [--public P] [--order LIST]\n"
      "       liftcard-cli elevator list\n"
      "       liftcard-cli elevator card NUM [--clock] [--key-change] [--port NAME]\n"
      "  (每个命令都可加 --database PATH)\n";

// The options of "elevator add" and the fields they set; a number the register reads, so that
// a text that is no number is refused with the field's range.
struct FieldOption {
    const char* name;
    QString Elevator::*text = nullptr;
    int Elevator::*number = nullptr;
    std::optional<int> Elevator::*optionalNumber = nullptr;
};
const FieldOption kFieldOptions[] = {
    { "num", nullptr, nullptr, &Elevator::number },
    { "name", &Elevator::name },
    { "open", nullptr, &Elevator::openTime },
    { "press", nullptr, &Elevator::autoFloorTime },
    { "visitor", nullptr, &Elevator::visitorLinkTime },
    { "basements", nullptr, &Elevator::basements },
    { "top", nullptr, &Elevator::topFloor },
    { "public", nullptr, &Elevator::publicFloor },
    { "order", &Elevator::floorOrder },
};

int add(const QCommandLineParser& parser, CliStreams& io)
{
    QString error;
    Elevator d = ElevatorRegister::newElevator(&error);
    if (!error.isEmpty()) {
        io.err << error << "\n";
        return 1;
    }
    for (const FieldOption& option : kFieldOptions) {
        if (!parser.isSet(QLatin1String(option.name)))
            continue;
        const QString value = parser.value(QLatin1String(option.name));
        if (option.text)
            d.*option.text = value;
        else if (option.number)
            d.*option.number = ElevatorRegister::numberFromText(value);
        else
            d.*option.optionalNumber = ElevatorRegister::optionalNumberFromText(value);
    }
    d.publicTime = d.openTime;
    if (!ElevatorRegister::addElevator(d, &error)) {
        io.err << error << "\n";
        return 1;
    }
    io.out << "设备信息保存成功!\n";
    return 0;
}

int list(CliStreams& io)
{
    QString error;
    const auto rows = ElevatorRegister::allRows(&error);
    if (!error.isEmpty()) {
        io.err << error << "\n";
        return 1;
    }
    io.out << "编号\t设备名称\t楼层开放时间\t自动选层时间\t公共开放时间\t访客联动时间\t地下楼层\t顶层楼层\t公"
              "共楼层\t楼层顺序\n";
    for (const auto& r : rows) {
        const Elevator& d = r.elevator;
        io.out << QStringList { numberText(d.number), d.name, QString::number(d.openTime),
            QString::number(d.autoFloorTime), QString::number(d.publicTime),
            QString::number(d.visitorLinkTime), QString::number(d.basements), QString::number(d.topFloor),
            QString::number(d.publicFloor), d.floorOrder }
                      .join(QLatin1Char('\t'))
               << "\n";
    }
    return 0;
}

int card(const QCommandLineParser& parser, const QString& number, CliStreams& io)
{
    Elevator d;
    QString error;
    if (!ElevatorRegister::LoadElevator(ElevatorRegister::numberFromText(number), d, &error)) {
        io.err << (error.isEmpty() ? QStringLiteral("没有编号为 %1 的电梯").arg(number) : error) << "\n";
        return 1;
    }
    if (parser.isSet(QStringLiteral("clock"))) {
        d.clock = Clock::now();
    }
    bool changeKeys = false;
    if (!keyChangeWanted(parser.isSet(QStringLiteral("key-change")), io, &changeKeys))
        return CardNotWritten;
    return finishCardCommand(
        makeSettingCard(SettingCards::elevatorNumberCard(d), changeKeys, {}, portOption(parser)), io);
}

} // namespace

// elevator add|list|card: over the elevator register, with the window's rules and messages.
int runElevator(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addDatabaseOption(parser);
    for (const FieldOption& option : kFieldOptions)
        parser.addOption(QCommandLineOption(QLatin1String(option.name), QString(), QStringLiteral("VALUE")));
    parser.addOption(QCommandLineOption(QStringLiteral("clock")));
    parser.addOption(QCommandLineOption(QStringLiteral("key-change")));
    addPortOption(parser);
    const bool parsed = parseArgs(parser, args, io);
    const QStringList words = parser.positionalArguments();
    const QString action = words.value(0);
    const bool known = (action == QLatin1String("add") && words.size() == 1)
        || (action == QLatin1String("list") && words.size() == 1)
        || (action == QLatin1String("card") && words.size() == 2);
    if (!parsed || !known) {
        io.err << kUsage;
        return 2;
    }
    if (!openExistingDatabase(databasePath(parser), io))
        return 1;
    if (action == QLatin1String("add"))
        return add(parser, io);
    if (action == QLatin1String("list"))
        return list(io);
    return card(parser, words.at(1), io);
}
