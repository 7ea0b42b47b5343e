#pragma once
// The rows the read-card decoders look up, handed in by the caller so that the decoders stay
// pure: the window and the command-line tool answer them from the database, tests from tables.

#include "cards/Records.h"

#include <functional>

// The columns of an owner row (UserIcinfo) that the owner card decoder shows.
struct ReadOwnerRow {
    QString Name; // 姓名
    QString Tel; // 电话
    QString Addr; // 住址
    QString CreateDay; // 创建日期
    QString CreateTime; // 创建时间
    QString Cancel; // 注销: "0" cancelled (on the blacklist), anything else active
};

struct ReadLookups {
    // Owner card number (decimal text) -> true with *row filled when the owner exists.
    std::function<bool(const QString& cardNo, ReadOwnerRow* row)> owner;
    // Elevator number (decimal text) -> true with *row filled when the elevator exists; the
    // decoders use Name, FDown, FTop and FDefine.
    std::function<bool(const QString& controlNo, DeviceType* row)> elevator;
};
