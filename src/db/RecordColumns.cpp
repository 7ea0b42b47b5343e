/*
 * Builds the column lists that map owners, elevators, property cards and rides to their table
 * rows. Each column pairs a column name with a getter that turns a field into text and a reader
 * that parses text back into the field. The owner columns come from small helpers shared by the
 * full row list and the owner list, so a column reads and writes the same way in both. Each list
 * is a function-local static, built on the first call and returned by reference from then on.
 */
#include "db/RecordColumns.h"

#include "cards/DateTimeText.h"

namespace Db {

namespace {

    // The column name is the stem plus slot + 1, so slot 0 with "lc" gives "lc1". Both lambdas
    // capture the slot index by value and reach that slot's field through the member pointer.
    template <typename T> TextColumn<Owner> slotColumn(const char* stem, int slot, T OwnerElevator::*field)
    {
        const size_t s = size_t(slot);
        return { QString::fromUtf8(stem) + QString::number(slot + 1),
            [=](const Owner& o) { return Text::of(o.elevators[s].*field); },
            [=](const QString& text, Owner& o) { return Text::read(text, o.elevators[s].*field); } };
    }

    TextColumn<Owner> number()
    {
        return column<Owner>("卡号", &Owner::number);
    }
    TextColumn<Owner> name()
    {
        return column<Owner>("姓名", &Owner::name);
    }
    TextColumn<Owner> address()
    {
        return column<Owner>("住址", &Owner::address);
    }
    TextColumn<Owner> phone()
    {
        return column<Owner>("电话", &Owner::phone);
    }
    TextColumn<Owner> active()
    {
        // keptColumn wraps 注销 here and PayDayTimes in ownerColumns. The header describes both as
        // read on load and left unchanged by a save.
        return keptColumn(flagColumn<Owner>("注销", "1", "0", &Owner::limits, &OwnerLimits::active));
    }
    TextColumn<Owner> useCount()
    {
        return column<Owner>("有效次数", &Owner::limits, &OwnerLimits::useCount);
    }
    TextColumn<Owner> validUntil()
    {
        return column<Owner>("有效日期", &Owner::limits, &OwnerLimits::validUntil);
    }
    TextColumn<Owner> weekdays()
    {
        return column<Owner>("星期限制", &Owner::limits, &OwnerLimits::weekdays);
    }
    TextColumn<Owner> windowOn()
    {
        return flagColumn<Owner>(
            "时段标志", "1", "0", &Owner::limits, &OwnerLimits::timeWindow, &TimeWindow::enabled);
    }
    TextColumn<Owner> start()
    {
        return column<Owner>("起始时间", &Owner::limits, &OwnerLimits::timeWindow, &TimeWindow::start);
    }
    TextColumn<Owner> end()
    {
        return column<Owner>("截止时间", &Owner::limits, &OwnerLimits::timeWindow, &TimeWindow::end);
    }

    // Two flags: "1" for a count limit, then "1" for a date limit.
    QString limitType(const Owner& o)
    {
        // A nonzero use count gives the first "1" and a valid date the second. For example,
        // useCount 5 with a valid date gives "11", and useCount 0 with an invalid date gives "00".
        return QLatin1String(o.limits.useCount ? "1" : "0")
            + QLatin1String(o.limits.validUntil.isValid() ? "1" : "0");
    }

} // namespace

const std::vector<TextColumn<Owner>>& ownerColumns()
{
    // An immediately invoked lambda fills the list, because the slot columns must be appended in a
    // loop after the fixed ones. The 19 fixed columns come first, in the order of the braced list.
    static const std::vector<TextColumn<Owner>> columns = [] {
        std::vector<TextColumn<Owner>> c = { number(), name(), address(), phone(), useCount(), validUntil(),
            writtenColumn<Owner>("限制类型", limitType),
            writtenColumn<Owner>("收费标准", [](const Owner&) { return QString(); }),
            writtenColumn<Owner>("收费标志", [](const Owner&) { return QStringLiteral("0"); }), weekdays(),
            start(), end(), windowOn(), column<Owner>("创建日期", &Owner::createdDate),
            column<Owner>("创建时间", &Owner::createdTime), column<Owner>("备注信息", &Owner::remarks),
            column<Owner>("PassNew", &Owner::password), active(),
            keptColumn(column<Owner>("PayDayTimes", &Owner::topUpCounter)) };
        // The slot count comes from the size of Owner::elevators, so the columns follow the array.
        // Each slot appends its eight columns together: slot 0 gives kzqname1, kzqno1, lc1, auto1,
        // 地下楼层1, 顶层楼层1, 楼层顺序1 and 门牌号1 before slot 1 begins.
        for (int s = 0; s < int(std::tuple_size<decltype(Owner::elevators)>::value); ++s) {
            c.push_back(slotColumn("kzqname", s, &OwnerElevator::name));
            c.push_back(slotColumn("kzqno", s, &OwnerElevator::number));
            c.push_back(slotColumn("lc", s, &OwnerElevator::floors));
            c.push_back(slotColumn("auto", s, &OwnerElevator::autoValue));
            c.push_back(slotColumn("地下楼层", s, &OwnerElevator::basements));
            c.push_back(slotColumn("顶层楼层", s, &OwnerElevator::topFloor));
            c.push_back(slotColumn("楼层顺序", s, &OwnerElevator::floorOrder));
            c.push_back(slotColumn("门牌号", s, &OwnerElevator::roomNumber));
        }
        return c;
    }();
    return columns;
}

const std::vector<TextColumn<Owner>>& ownerListColumns()
{
    // These are the same helper columns as in ownerColumns, placed in the list's display order.
    // Here 注销 sits right after 电话, and the derived and slot columns are left out.
    static const std::vector<TextColumn<Owner>> columns = { number(), name(), address(), phone(), active(),
        useCount(), validUntil(), weekdays(), windowOn(), start(), end() };
    return columns;
}

const std::vector<TextColumn<Elevator>>& elevatorColumns()
{
    static const std::vector<TextColumn<Elevator>> columns = {
        column<Elevator>("ControlNo", &Elevator::number),
        column<Elevator>("ControlName", &Elevator::name),
        column<Elevator>("sxtime", &Elevator::openTime),
        column<Elevator>("dxtime", &Elevator::autoFloorTime),
        column<Elevator>("kzqtime", &Elevator::publicTime),
        column<Elevator>("fkldtime", &Elevator::visitorLinkTime),
        column<Elevator>("地下楼层", &Elevator::basements),
        column<Elevator>("顶层楼层", &Elevator::topFloor),
        column<Elevator>("公共楼层", &Elevator::publicFloor),
        column<Elevator>("楼层顺序", &Elevator::floorOrder),
    };
    return columns;
}

const std::vector<TextColumn<PropertyCard>>& propertyCardColumns()
{
    static const std::vector<TextColumn<PropertyCard>> columns = {
        column<PropertyCard>("卡号", &PropertyCard::number),
        column<PropertyCard>("持卡人姓名", &PropertyCard::name),
        column<PropertyCard>("持卡人电话", &PropertyCard::phone),
        column<PropertyCard>("所属部门", &PropertyCard::address),
        flagColumn<PropertyCard>("注销状态", "1", "0", &PropertyCard::cancelled),
        column<PropertyCard>("有效期至", &PropertyCard::validUntil),
        column<PropertyCard>("备注", &PropertyCard::remarks),
    };
    return columns;
}

const std::vector<TextColumn<Ride>>& rideColumns()
{
    static const std::vector<TextColumn<Ride>> columns = {
        // The controller logs the minute alone.
        { QStringLiteral("时间"), [](const Ride& r) { return MinuteText(r.time); },
            [](const QString& text, Ride& r) { return Text::read(text, r.time); } },
        column<Ride>("控制器号", &Ride::elevator),
        column<Ride>("操作", &Ride::operation),
        column<Ride>("用户编号", &Ride::number),
        column<Ride>("UID密码", &Ride::uid),
        column<Ride>("楼层", &Ride::floor),
        column<Ride>("读取时间", &Ride::readAt),
    };
    return columns;
}

const std::vector<TextColumn<Ride>>& rideKeyColumns()
{
    // This copies the first four columns of rideColumns: 时间, 控制器号, 操作 and 用户编号. Reordering
    // rideColumns changes which columns form the key, and they must stay the columns of the
    // uniq_ride index.
    static const std::vector<TextColumn<Ride>> columns(rideColumns().begin(), rideColumns().begin() + 4);
    return columns;
}

} // namespace Db
