#include "registers/RemoteControl.h"

#include "cards/Clock.h"
#include "cards/FloorTable.h"
#include "db/Settings.h"
#include "db/TextColumns.h"
#include "lanbus/LanBusAddress.h"
#include "lanbus/ServerLink.h"
#include "registers/ElevatorRegister.h"

#include <functional>

namespace RemoteControl {

namespace {

    const QString kNoReply = QStringLiteral("无返回数据！");

    bool controllerNumber(const Elevator& elevator, quint8* number, QString* error)
    {
        const int n = elevator.number.value_or(-1);
        if (n < 0 || n > 255) {
            *error = QStringLiteral("电梯编号“%1”不是0到255之间的整数，无法远程操作!")
                         .arg(Db::Text::of(elevator.number));
            return false;
        }
        *number = quint8(n);
        return true;
    }

    // A floor name as the floor byte: "-n" is minus n; -128 to 255.
    bool floorByte(const QString& name, int* floor, QString* error)
    {
        bool ok = false;
        const int n = name.trimmed().toInt(&ok);
        if (!ok || n < -128 || n > 255) {
            *error = QStringLiteral("楼层“%1”不是数字，无法执行楼层动作!").arg(name);
            return false;
        }
        *floor = n;
        return true;
    }

    // Checks the addresses, makes the frame, runs the exchange and words the result.
    Outcome run(const QString& communityText, const Elevator& elevator, LanBusLink& link,
        const std::function<QByteArray(quint16, quint8)>& frame, const QString& success)
    {
        Outcome outcome;
        quint16 community = 0;
        quint8 controller = 0;
        if (!communityNumber(communityText, &community, &outcome.message)
            || !controllerNumber(elevator, &controller, &outcome.message))
            return outcome;
        const LanFrame::Reply reply = link.exchange(frame(community, controller));
        outcome.accepted = reply.acceptedBy(controller);
        outcome.message = outcome.accepted ? success : kNoReply;
        return outcome;
    }

} // namespace

bool elevatorNamed(const QString& name, Elevator& elevator, QString* error)
{
    QString problem;
    const QVector<ElevatorRegister::Row> rows = ElevatorRegister::search(1, name, &problem);
    if (error)
        *error = problem;
    if (rows.isEmpty() || name.isEmpty())
        return false;
    elevator = rows.first().elevator;
    return true;
}

bool communityNumber(const QString& text, quint16* number, QString* error)
{
    if (text.trimmed().isEmpty()) {
        *error = QStringLiteral("小区号不能为空!");
        return false;
    }
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 0 || n > 0xFFFF) {
        *error = QStringLiteral("小区号“%1”不是0到65535之间的整数!").arg(text);
        return false;
    }
    *number = quint16(n);
    return true;
}

bool floorPositions(
    const Elevator& elevator, const QStringList& floorNames, QList<int>* positions, QString* error)
{
    const FloorTable table = FloorTableFor(elevator.basements, elevator.topFloor, elevator.floorOrder);
    positions->clear();
    for (const QString& name : floorNames) {
        const int i = table.FloorList.indexOf(name.trimmed());
        if (i < 0) {
            *error = QStringLiteral("电梯“%1”没有楼层“%2”!").arg(elevator.name, name);
            return false;
        }
        positions->append(table.FloorPos.at(i));
    }
    return true;
}

Outcome floorAction(
    const QString& community, const Elevator& elevator, const QStringList& tickedFloors, LanBusLink& link)
{
    Outcome outcome;
    if (tickedFloors.size() > 1) {
        outcome.message = QStringLiteral("每次只能动作一个楼层！");
        return outcome;
    }
    if (tickedFloors.isEmpty()) {
        outcome.message = QStringLiteral("请选择要动作的楼层！");
        return outcome;
    }
    int floor = 0;
    QList<int> positions;
    if (!floorByte(tickedFloors.first(), &floor, &outcome.message)
        || !floorPositions(elevator, tickedFloors, &positions, &outcome.message))
        return outcome;
    return run(
        community, elevator, link,
        [floor](quint16 c, quint8 n) { return LanFrame::floorAction(c, n, floor); },
        QStringLiteral("动作成功！"));
}

Outcome floorOpen(
    const QString& community, const Elevator& elevator, const QList<int>& tickedPositions, LanBusLink& link)
{
    const QByteArray bitmap = LanFrame::floorBitmap(tickedPositions);
    return run(
        community, elevator, link,
        [&bitmap](quint16 c, quint8 n) { return LanFrame::floorOpen(c, n, bitmap); },
        QStringLiteral("动作成功！"));
}

Outcome controlState(const QString& community, const Elevator& elevator, const QList<int>& tickedPositions,
    bool publicFloorOpen, LanBusLink& link)
{
    const QByteArray bitmap = LanFrame::invertedFloorBitmap(tickedPositions);
    return run(
        community, elevator, link,
        [&](quint16 c, quint8 n) { return LanFrame::controlState(c, n, publicFloorOpen, bitmap); },
        QStringLiteral("设置成功！"));
}

Outcome setTime(const QString& community, const Elevator& elevator, LanBusLink& link)
{
    // The clock is read when the frame is made, just before it is sent.
    return run(
        community, elevator, link, [](quint16 c, quint8 n) { return LanFrame::setTime(c, n, Clock::now()); },
        QStringLiteral("对时成功！"));
}

Outcome clearRecharge(const QString& community, const Elevator& elevator, LanBusLink& link)
{
    return run(
        community, elevator, link, [](quint16 c, quint8 n) { return LanFrame::clearRecharge(c, n); },
        QStringLiteral("操作成功！"));
}

bool useAddress(const QString& address, LanBusLink& link, QString* error)
{
    // The rule that the stored address keeps; an empty one is refused as well.
    const QString problem = Settings::lanBusAddressProblem(address.trimmed());
    if (!problem.isEmpty()) {
        *error = problem;
        return false;
    }
    return link.setAddress(address.trimmed());
}

bool saveServerAddress(const QString& address, QString* error)
{
    NetAddress parsed;
    if (!parseNetAddress(address, ServerLink::DefaultPort, &parsed)) {
        *error = QStringLiteral("服务器地址“%1”无效，应为“主机”或“主机:端口”!").arg(address);
        return false;
    }
    return Settings::setServerAddress(address.trimmed(), error);
}

} // namespace RemoteControl
