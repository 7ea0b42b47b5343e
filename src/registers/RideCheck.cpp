#include "registers/RideCheck.h"

#include "db/Settings.h"
#include "registers/Blacklist.h"
#include "registers/ElevatorRegister.h"
#include "registers/PropertyRegister.h"

namespace {

bool readLists(const QString& elevatorName, ControllerState& state, QString* error)
{
    Blacklist::Lists owners;
    if (!Blacklist::ownersOf(elevatorName, owners, error))
        return false;
    for (const Blacklist::Entry& entry : owners.blacklisted)
        state.blacklist << entry.number;
    QVector<PropertyCard> cancelled;
    QVector<PropertyCard> active;
    if (!PropertyRegister::cancelLists(cancelled, active, error))
        return false;
    for (const PropertyCard& card : cancelled)
        state.cancelledPropertyCards << card.number.value_or(-1);
    return true;
}

} // namespace

bool controllerStateOf(int elevatorNumber, ControllerState& state, QString* error)
{
    LocalSettings settings;
    if (!LoadSettings(settings, error))
        return false;
    Elevator elevator;
    if (!ElevatorRegister::findElevator(elevatorNumber, elevator, error))
        return false;
    ControllerState s;
    s.community = settings.communityNumber.value_or(0);
    s.number = elevator.number.value_or(0);
    s.floors.basements = elevator.basements;
    s.floors.topFloor = elevator.topFloor;
    s.floors.publicFloor = elevator.publicFloor;
    s.floors.floorOrder = elevator.floorOrder;
    s.propertyCardType = settings.propertyCardType.value_or(1);
    if (!readLists(elevator.name, s, error))
        return false;
    state = s;
    return true;
}

bool checkRide(
    const CardImage& image, int elevatorNumber, const QDateTime& at, RideCheck& check, QString* error)
{
    ControllerState state;
    if (!controllerStateOf(elevatorNumber, state, error))
        return false;
    check.card = readRideCard(image);
    check.decision = decideRide(check.card, state, at);
    check.nextRefusal.reset();
    if (check.decision.allowed() && check.card.kind == RideCardKind::Owner)
        check.nextRefusal = nextRefusal(check.card, state, at);
    return true;
}

QString rideMomentFormat()
{
    return QStringLiteral("yyyy-MM-dd HH:mm");
}

QStringList rideCheckLines(const RideCheck& check)
{
    const RideDecision& d = check.decision;
    if (!d.allowed())
        return { QStringLiteral("验卡结果：拒绝乘梯"), QStringLiteral("原因：") + refusalText(d.refusal) };
    QStringList lines { QStringLiteral("验卡结果：允许乘梯"),
        QStringLiteral("可用楼层：") + d.floorNames.join(QStringLiteral("层 ")) + QStringLiteral("层") };
    if (check.card.kind != RideCardKind::Owner)
        return lines;
    if (check.nextRefusal)
        lines << QStringLiteral("拒绝时刻：") + check.nextRefusal->toString(rideMomentFormat());
    else
        lines << QStringLiteral("拒绝时刻：不受时间限制");
    return lines;
}
