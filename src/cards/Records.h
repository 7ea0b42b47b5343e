#pragma once
// The records that the card builders, the decoders, the registers and the windows share.
// Fields carry their values typed; the database's texts are converted in db/ alone. Arrays are
// 0-based: entry 1 of a numbered list (sector 1, password 1, elevator slot 1) is index 0.

#include "cards/FloorSet.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVector>
#include <QtGlobal>
#include <array>
#include <optional>

using CardUid = std::array<quint8, 4>; // UID0 to UID3 in the order the card issuer sends them

// The card image: fifteen block texts of up to 32 hex digits, plus the result of a read.
struct CardImage {
    std::array<QString, 15> blocks;
    int result = 0; // the CardResult of the last read
    // The card an image was made for, when it holds what belongs to that card alone (the owner
    // card's storage addresses): the write refuses any other card.
    std::optional<CardUid> builtFor;
};

// The local settings, loaded afresh from the config row before every card command.
struct LocalSettings {
    std::optional<int> communityNumber; // 0 to 65535, two bytes on every card; no value: none kept
    QString port; // card issuer port as the system names it
    QString sectorKey; // fixed sector key, 12 hex digits
    std::array<std::optional<int>, 5> sectors; // the five card sectors S1 to S5; no value: none set
    // The items chosen on the function and sector cards; no value: none kept (a text that is
    // no item number, as "FF" for a property card type never chosen).
    std::optional<int> sectorKeyType; // 1 every card gets the fixed key, 0 a key of its own
    std::optional<int> ownerCardType;
    std::optional<int> propertyCardType;
    std::optional<int> rs485Protocol1;
    std::optional<int> rs485Protocol2;
    std::optional<int> blacklistKind; // 0 by owner number, 1 by card UID
    // The property call-elevator passwords 1 to 10 and the date of each; no value, a null date:
    // none.
    std::array<std::optional<qint64>, 10> callPasswords;
    std::array<QDate, 10> callPasswordDates;
    // What the last owner and property card change cards told the controllers: the encryption
    // words that sign the cards (mod 256), the transition date and the date limit, and whether
    // a card without a date limit is still taken.
    int ownerCheckWord = 0;
    int oldOwnerCheckWord = 0;
    QDate ownerTransitionDate;
    QDate ownerDateLimit;
    bool ownerUnlimitedAllowed = false;
    int propertyCheckByte = 0;
    bool propertyUnlimitedAllowed = false;
    bool usageLog = false; // the controllers keep a usage record
    bool autoTopUp = false; // a saved owner's validity is sent to his elevators
    bool autoChangeCardKey = false; // a card write also changes the sector keys of the card
    QString lanBusAddress; // LAN bus address
    QString serverAddress; // server link address, "HOST[:PORT]"; empty: no server link
};

// One elevator (a row of controlinfo).
struct Elevator {
    // 1 to 255: one byte on the cards and in the LAN bus frames; no value: none given yet.
    std::optional<int> number;
    QString name;
    int openTime = 5; // seconds; each timing is one byte on the elevator number card
    int autoFloorTime = 1;
    int publicTime = 5; // follows openTime
    int visitorLinkTime = 120;
    int basements = 0;
    int topFloor = 64;
    int publicFloor = 0; // -64 to 64
    QString floorOrder; // floor names by position, "," between them; empty: the plain order
    QDateTime clock; // to set with the elevator number card; invalid: not set
};

// The days of the week a time window applies on, Monday first (index 6 is Sunday).
using Weekdays = std::array<bool, 7>;

struct TimeWindow {
    bool enabled = false; // 时段标志
    QTime start;
    QTime end;
};

struct OwnerLimits {
    QDate validUntil; // null: no date limit
    std::optional<int> useCount; // the rides left; no value: no count limit
    Weekdays weekdays {};
    TimeWindow timeWindow;
    bool active = true; // 注销: false when cancelled (on the blacklist)
};

// One elevator slot of an owner.
struct OwnerElevator {
    std::optional<int> number; // the elevator's number (kzqno<i>); no value: the slot has none
    QString autoValue; // auto<i>, carried along unchanged
    std::optional<FloorSet> floors; // the floors it opens (lc<i>); no value: the slot keeps none
    QString roomNumber; // room number (门牌号<i>), kept as typed ("0201")
    // The elevator's name and floor layout, copied from the elevator register when loaded; a
    // slot without an elevator keeps what its row holds (no value: nothing).
    QString name;
    std::optional<int> basements;
    std::optional<int> topFloor;
    QString floorOrder;
};

struct IssuedCard {
    QString uid; // card UID, 8 hex digits (卡ID)
    QString remarks; // 备注
};

// An owner (a row of UserIcinfo with its slots).
struct Owner {
    int number = 0; // 1 to 65535, two bytes on the card; 0 before one is given
    std::optional<qint64> password; // the ride password, 0 to 4294967295; no value: none
    QString name;
    QString phone;
    QString address;
    OwnerLimits limits;
    std::optional<int> topUpCounter; // PayDayTimes, 0 to 255; no value: none kept yet
    QTime createdTime;
    QDate createdDate;
    QString remarks;
    std::array<OwnerElevator, 8> elevators; // slot 1 is index 0
    int cardCount = 0;
    QVector<IssuedCard> cards;
};

// A property card (a row of wuyecard).
struct PropertyCard {
    std::optional<int> number; // 1 to 65535, two bytes on the card; no value: none given
    QString name;
    QString phone;
    QString address; // department (部门)
    bool cancelled = false; // 注销状态
    QDate validUntil; // null: no date limit
    QString remarks;
};

// A ride a controller logged, brought in on a record card (a row of RideRecord). Its time and
// the reading's time are clock readings with no time zone (see ClockReading).
struct Ride {
    qint64 key = 0;
    QDateTime time; // 时间, the controller's clock to the minute
    int elevator = 0; // 控制器号: the elevator the card was collected from, one of the register
    // 操作, "用户卡乘梯" or "物业卡乘梯": the kind as the record card list names it, and as the
    // ride filter chooses it.
    QString operation;
    // 用户编号: the owner or property card number (1 to 65500). The list's head also names a
    // sector and a state, but a record card holds card numbers alone.
    int number = 0;
    QString uid; // UID密码: a card UID in hex or the password used, as given; empty from a record card
    QString floor; // 楼层: a floor's name; empty from a record card
    QDateTime readAt; // 读取时间, the desk's clock to the second
};
