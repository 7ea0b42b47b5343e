/*
 * Decides a ride in a fixed order. decideRide refuses other card types, other communities and
 * failed check bytes first, then hands owner cards to decideOwner and property cards to
 * decideProperty. The first test that fails gives the one refusal reported. An allowed decision
 * lists the floors that open, taken from the controller's floor table. nextRefusal calls
 * decideRide again at candidate moments instead of repeating the rules, and decisionLine and
 * refusalText turn a decision into its answer text.
 */
#include "ride/RideRule.h"

#include "cards/FloorTable.h"

#include <algorithm>

namespace {

bool hasPosition(quint64 floors, int position)
{
    // Position p is bit p-1, so position 1 is bit 0.
    return (floors >> (position - 1)) & 1u;
}

RideDecision refused(RideRefusal refusal)
{
    RideDecision decision;
    decision.refusal = refusal;
    return decision;
}

// The minute of the moment; the card carries no seconds.
QTime minuteOf(const QDateTime& at)
{
    // Seconds are dropped, so 18:00:59 still counts as 18:00 against a window ending at 18:00.
    return QTime(at.time().hour(), at.time().minute());
}

bool weekdayAllowed(quint8 weekdays, const QDate& day)
{
    // dayOfWeek gives 1 for Monday, so Monday is bit 0; a mask of 0x05 allows Monday and
    // Wednesday.
    return weekdays == 0 || ((weekdays >> (day.dayOfWeek() - 1)) & 1u);
}

bool insideWindow(const RideWindow& window, const QTime& t)
{
    // When start equals end, only that one minute is inside.
    if (window.start <= window.end)
        return window.start <= t && t <= window.end;
    // For 22:00 to 06:00, 23:15 and 05:59 are inside and 12:00 is not.
    return t >= window.start || t <= window.end; // over midnight
}

bool pastDate(const std::optional<QDate>& validUntil, const QDate& day)
{
    // validUntil is the last valid day, so the refusal starts on the day after it.
    return validUntil && day > *validUntil;
}

void openFloors(quint64 floors, const ControllerState& state, RideDecision& decision)
{
    const auto names = floorNamesOf(state.floors);
    for (int p = 1; p <= FloorTable::Positions; ++p) {
        // A set bit at a position the layout names "0" opens nothing. Results come out in position
        // order.
        if (!hasPosition(floors, p) || names[p - 1] == QLatin1String("0"))
            continue;
        decision.floorPositions << p;
        decision.floorNames << names[p - 1];
    }
}

int slotFor(const RideCard& card, int controller)
{
    for (int s = 0; s < RideCard::kSlots; ++s) {
        // The first matching slot wins. An empty slot holds nullopt, which never equals a number.
        if (card.controllers[s] == controller)
            return s;
    }
    return -1;
}

RideDecision decideOwner(const RideCard& card, const ControllerState& state, const QDateTime& at)
{
    // The order of the checks fixes the reason reported: a card that is both blacklisted and
    // expired reports Blacklisted.
    const int slot = slotFor(card, state.number);
    if (slot < 0)
        return refused(RideRefusal::NotThisController);
    if (state.blacklist.contains(card.number))
        return refused(RideRefusal::Blacklisted);
    if (pastDate(card.validUntil, at.date()))
        return refused(RideRefusal::Expired);
    if (card.ridesLeft && *card.ridesLeft <= 0)
        return refused(RideRefusal::NoRidesLeft);
    if (!weekdayAllowed(card.weekdays, at.date()))
        return refused(RideRefusal::WrongWeekday);
    if (card.window && !insideWindow(*card.window, minuteOf(at)))
        return refused(RideRefusal::OutsideWindow);
    RideDecision decision;
    decision.slot = slot;
    openFloors(card.floors[slot], state, decision);
    return decision;
}

RideDecision decideProperty(const RideCard& card, const ControllerState& state, const QDateTime& at)
{
    if (state.cancelledPropertyCards.contains(card.number))
        return refused(RideRefusal::PropertyCancelled);
    if (state.propertyCardsExpire() && pastDate(card.validUntil, at.date()))
        return refused(RideRefusal::PropertyExpired);
    RideDecision decision;
    // All 64 bits are set, so every named position opens.
    openFloors(~quint64(0), state, decision);
    return decision;
}

} // namespace

QString refusalText(RideRefusal refusal)
{
    switch (refusal) {
    case RideRefusal::None:
        return QString();
    case RideRefusal::NotRideCard:
        return QStringLiteral("不是乘梯卡");
    case RideRefusal::OtherCommunity:
        return QStringLiteral("非本小区卡");
    case RideRefusal::NotThisController:
        return QStringLiteral("此卡不能使用本电梯");
    case RideRefusal::CheckBytes:
        return QStringLiteral("卡校验码错误");
    case RideRefusal::Expired:
        return QStringLiteral("已过有效日期");
    case RideRefusal::NoRidesLeft:
        return QStringLiteral("次数已用完");
    case RideRefusal::WrongWeekday:
        return QStringLiteral("今天不是可用日");
    case RideRefusal::OutsideWindow:
        return QStringLiteral("不在可用时段内");
    case RideRefusal::Blacklisted:
        return QStringLiteral("已列入黑名单");
    case RideRefusal::PropertyCancelled:
        return QStringLiteral("物业卡已注销");
    case RideRefusal::PropertyExpired:
        return QStringLiteral("物业卡已过有效期");
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

RideDecision decideRide(const RideCard& card, const ControllerState& state, const QDateTime& at)
{
    if (card.kind == RideCardKind::Other)
        return refused(RideRefusal::NotRideCard);
    // A controller with no community yet refuses every card here.
    if (!state.community || card.community != *state.community)
        return refused(RideRefusal::OtherCommunity);
    if (!card.checksHold || !card.dateReadable)
        return refused(RideRefusal::CheckBytes);
    return card.kind == RideCardKind::Owner ? decideOwner(card, state, at) : decideProperty(card, state, at);
}

std::optional<QDateTime> nextRefusal(const RideCard& card, const ControllerState& state, const QDateTime& at)
{
    // Only a day's start, the minute after a window's end and the day after the valid-until
    // date can turn an allowed card into a refused one; a week of them covers every weekday.
    const QDateTime from(at.date(), minuteOf(at));
    QList<QDateTime> moments;
    for (int d = 0; d <= 7; ++d) {
        const QDate day = from.date().addDays(d);
        moments << QDateTime(day.addDays(1), QTime(0, 0));
        // An end of 23:59 adds nothing, because the minute after it is the next midnight, which is
        // already a candidate.
        if (card.window && card.window->end != QTime(23, 59))
            moments << QDateTime(day, card.window->end.addSecs(60));
    }
    if (card.validUntil)
        moments << QDateTime(card.validUntil->addDays(1), QTime(0, 0));
    // Sorting is needed because the per-day moments and the valid-until moment are gathered out of
    // time order.
    std::sort(moments.begin(), moments.end());
    for (const QDateTime& moment : moments) {
        if (moment > from && !decideRide(card, state, moment).allowed())
            return moment;
    }
    return std::nullopt;
}

QString decisionLine(const RideDecision& decision)
{
    if (!decision.allowed())
        return QStringLiteral("REFUSE ") + refusalText(decision.refusal);
    // For example, "ALLOW 1 2 3" when three floors open.
    return (QStringList { QStringLiteral("ALLOW") } + decision.floorNames).join(QLatin1Char(' '));
}

std::array<QString, 64> floorNamesOf(const ControllerFloors& floors)
{
    return BuildFloorTable(floors.basements, floors.topFloor, floors.floorOrder).FloorNames;
}
