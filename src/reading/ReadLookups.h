#pragma once
// The rows the read-card decoders look up, handed in by the caller so that the decoders stay
// pure: the window and the command-line tool answer them from the database, tests from tables.

#include "cards/Records.h"

#include <functional>

// The columns of an owner row (UserIcinfo) that the owner card decoder shows.
struct ReadOwnerRow {
    QString name; // 姓名
    QString phone; // 电话
    QString address; // 住址
    QString createdDate; // 创建日期
    QString createdTime; // 创建时间
    QString active; // 注销: "0" cancelled (on the blacklist), anything else active
};

struct ReadLookups {
    // Owner card number (decimal text) -> true with *row filled when the owner exists.
    std::function<bool(const QString& cardNo, ReadOwnerRow* row)> owner;
    // Elevator number -> true with *row filled when the elevator exists; the decoders use name,
    // basements, topFloor and floorOrder.
    std::function<bool(int number, Elevator* row)> elevator;
};
