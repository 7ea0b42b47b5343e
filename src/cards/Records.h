#pragma once
// The records that the card builders, the decoders, the registers and the windows share.
// All fields are texts, as the database holds them. Arrays are 0-based: entry 1 of a
// numbered list (sector 1, password 1, elevator slot 1) is index 0.

#include <QString>
#include <QVector>
#include <array>

// The card image: fifteen block texts of up to 32 hex digits, plus the result of a read.
struct TCinfo
{
    std::array<QString, 15> cinfo;
    bool cresult = false; // not used by the transactions
    int cerror = 0;       // the CardResult of the last read
};

// The local settings, loaded afresh from the config row before every card command.
struct Tiniinfo
{
    QString xiaoquno;  // community number, decimal
    QString ComPort;   // card issuer port as the system names it
    QString pwss;      // fixed sector key, 12 hex digits
    QString sSec;
    QString eSec;
    QString Ussec;
    QString Uesec;
    QString error = QStringLiteral("0");
    std::array<QString, 10> PW; // property call-elevator passwords 1 to 10
    std::array<QString, 10> F;  // the floor of each password (not used)
    std::array<QString, 10> DD; // the date of each password
    std::array<QString, 5> sector; // the five card sectors S1 to S5, decimal
    QString UserCardType;
    QString AdminCardType;
    QString CardKeyAFlg; // "1" fixed key, anything else the per-card key
    QString UserCheck;
    QString OldUserCheck;
    QString UserEffectDate;
    QString UserLessThanDate;
    QString AdminCheck;
    QString UserLimitedEn;
    QString AdminLimitedEn;
    QString RS4851;
    QString RS4852;
    QString UsageLogFlg;  // "开" / "关"
    QString BlistType;    // "0" by owner number, "1" by card UID
    QString PayDayFlg;    // "开" / "关"
    QString AutoCardKeyA; // "开" / "关"
    QString devIP;        // LAN bus address
};

// One elevator (a row of controlinfo).
struct DeviceType
{
    QString Num;
    QString Name;
    QString TOpen;
    QString TPress;
    QString TPublic;
    QString TUnion;
    QString FDown;
    QString FTop;
    QString FPub;
    QString FDefine;
    QString NowDate; // clock to set with the elevator number card; empty: not set
    QString NowTime;
};

struct EnTimeType
{
    QString flg;
    QString TStart;
    QString TEnd;
};

struct UserEnableType
{
    QString DisDay;
    QString Times;
    QString EnWeek;
    EnTimeType EnTime;
    QString EnAddr;
    QString Enable;
};

// One elevator slot of an owner.
struct UserDevType
{
    QString Num;     // elevator number (kzqno<i>)
    QString CtrNum;  // automatic floor (auto<i>)
    QString Floors;  // floor string, 64 characters "0"/"1" (lc<i>)
    QString PassNum; // room number (门牌号<i>)
    QString Name;    // from controlinfo
    QString FDown;
    QString FTop;
    QString FDefine;
};

struct UserCardType
{
    QString Num;   // card UID
    QString Cinfo; // remarks
};

// An owner (a row of UserIcinfo with its slots).
struct UserType
{
    QString ID;
    QString Pas;
    QString Name;
    QString Tel;
    QString Addr;
    UserEnableType UEnable;
    QString PayDayTimes;
    QString CreateTime;
    QString CreateDay;
    QString info;
    std::array<UserDevType, 8> Devs; // slot 1 is index 0
    int CardCount = 0;
    QVector<UserCardType> Cards;
};

// A property card (a row of wuyecard).
struct AdminType
{
    QString ID;
    QString Name;
    QString Tel;
    QString Addr;    // department
    QString Disable; // "0" active, "1" cancelled
    QString DisDay;
    QString info;
};
