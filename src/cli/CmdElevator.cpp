#include "cli/Commands.h"

#include "cards/Clock.h"
#include "cards/ElevatorNumberCard.h"
#include "db/Database.h"
#include "registers/CardRoad.h"
#include "registers/ElevatorRegister.h"

namespace {

int add(QStringList& args, CliStreams& io)
{
    Elevator d = ElevatorRegister::newDevice();
    d.number = takeOption(args, QStringLiteral("--num"), d.number);
    d.name = takeOption(args, QStringLiteral("--name"));
    d.openTime = takeOption(args, QStringLiteral("--open"), d.openTime);
    d.autoFloorTime = takeOption(args, QStringLiteral("--press"), d.autoFloorTime);
    d.visitorLinkTime = takeOption(args, QStringLiteral("--visitor"), d.visitorLinkTime);
    d.basements = takeOption(args, QStringLiteral("--basements"), d.basements);
    d.topFloor = takeOption(args, QStringLiteral("--top"), d.topFloor);
    d.publicFloor = takeOption(args, QStringLiteral("--public"), d.publicFloor);
    d.floorOrder = takeOption(args, QStringLiteral("--order"));
    if (!args.isEmpty()) {
        io.err << "未知参数: " << args.join(QLatin1Char(' ')) << "\n";
        return 2;
    }
    QString error;
    if (!ElevatorRegister::SaveDevice(d, &error)) {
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
        const Elevator& d = r.dev;
        io.out << QStringList { d.number, d.name, d.openTime, d.autoFloorTime, d.publicTime,
            d.visitorLinkTime, d.basements, d.topFloor, d.publicFloor, d.floorOrder }
                      .join(QLatin1Char('\t'))
               << "\n";
    }
    return 0;
}

int card(QStringList& args, CliStreams& io)
{
    const bool clock = args.removeAll(QStringLiteral("--clock")) > 0;
    const bool changeKeys = args.removeAll(QStringLiteral("--key-change")) > 0;
    if (args.size() != 1) {
        io.err << "用法: liftcard-cli elevator card NUM [--clock] [--key-change] [--database PATH]\n";
        return 2;
    }
    Elevator d;
    if (!ElevatorRegister::LoadDevice(args.at(0), d)) {
        io.err << "没有编号为 " << args.at(0) << " 的电梯\n";
        return 1;
    }
    if (clock) {
        const QDateTime now = Clock::now();
        d.clockDate = now.toString(QStringLiteral("yyyy-MM-dd"));
        d.clockTime = now.toString(QStringLiteral("HH:mm:ss"));
    }
    const CardRoadOutcome outcome
        = makeCard([&d](const LocalSettings& s, CardImage& image,
                       QString* error) { return BuildElevatorNoCard(s, d, image, error); },
            changeKeys);
    (outcome.written() ? io.out : io.err) << outcome.message << "\n";
    return outcome.written() ? 0 : 1;
}

} // namespace

int runElevator(const QStringList& arguments, CliStreams& io)
{
    QStringList args = arguments;
    const QString path = takeDatabasePath(args);
    const QString action = args.value(0);
    if (!args.isEmpty())
        args.removeFirst();
    if (action != QLatin1String("add") && action != QLatin1String("list")
        && action != QLatin1String("card")) {
        io.err << "用法: liftcard-cli elevator add|list|card ...\n";
        return 2;
    }
    QString error;
    if (!Db::open(path, &error)) {
        io.err << error << "\n";
        return 1;
    }
    if (action == QLatin1String("add"))
        return add(args, io);
    if (action == QLatin1String("list"))
        return list(io);
    return card(args, io);
}
