#pragma once
// The local settings: the one row of the config table.

#include "cards/Records.h"

#include <QList>
#include <QPair>

// The config row of a new installation, column by column: the one place of the defaults. A
// missing row is re-created from it and the load fills empty check words and dates from it.
const QList<QPair<QString, QString>>& configDefaults();
QString configDefault(const QString& column);
// The settings of a new installation, as LoadSettings gives them from the default row.
LocalSettings defaultSettings();
// Appends a config row holding the defaults. Returns false with *error.
bool insertDefaultConfigRow(QString* error = nullptr);

// Fills the record from the config row, applying the defaults and the sector rule. Returns
// false with *error on a database error, a missing row (the record is left as it was), a
// non-numeric sSec that the sector rule needs, or a stored text its field cannot hold (the
// record then has every other field, and that one as a new installation has it).
bool LoadSettings(LocalSettings& settings, QString* error = nullptr);

// Empty when the value may be stored in the config column; otherwise the message naming the
// field and its range: the community number is a whole number from 0 to 65535 (two bytes on
// every card), the LAN bus address an IPv4 address or a host name (with an optional port), and
// a value of any other column is one its setting can hold (a number for a sector, a date for a
// date).
QString settingProblem(const QString& column, const QString& value);

// Writes config columns of the one row (re-created with the defaults when it is missing), all
// in one transaction. An unknown column or a value settingProblem refuses stores nothing.
// Returns false with *error.
bool saveSettings(const QList<QPair<QString, QString>>& columnValues, QString* error = nullptr);
bool saveSetting(const QString& column, const QString& value, QString* error = nullptr);

// The stored text of one config column. Returns false with *error for a column the config
// table does not have, a missing config row or a database error.
bool readSetting(const QString& column, QString* value, QString* error = nullptr);

// The settings the windows, the command line and the registers change one at a time, each by its
// own name, so that no caller above db/ names a column. A getter gives the stored value (none or
// empty, with *error, when the row cannot be read); a switch reads as on when it holds "开". A
// setter stores the text the load gives back and refuses what settingProblem refuses.
namespace Settings {

QString comPort(QString* error = nullptr);
bool setComPort(const QString& port, QString* error = nullptr);

std::optional<int> communityNumber(QString* error = nullptr);
bool setCommunityNumber(std::optional<int> number, QString* error = nullptr);
// Empty when the number may be stored; otherwise the message naming the field and its range.
QString communityNumberProblem(std::optional<int> number);

QString lanBusAddress(QString* error = nullptr);
bool setLanBusAddress(const QString& address, QString* error = nullptr);
QString lanBusAddressProblem(const QString& address);

bool autoTopUp(QString* error = nullptr);
bool setAutoTopUp(bool on, QString* error = nullptr);

bool autoChangeCardKey(QString* error = nullptr);
bool setAutoChangeCardKey(bool on, QString* error = nullptr);

// The server link's address as the register has checked it; empty: no server link.
bool setServerAddress(const QString& address, QString* error = nullptr);

// The ten property call-elevator passwords (物业密码1 to 物业密码10), in one transaction.
bool setCallPasswords(const std::array<std::optional<qint64>, 10>& passwords, QString* error = nullptr);

// How many of the daily automatic backups are kept (0: no automatic backup); an empty or
// unreadable stored text gives the default, 30. A database error gives 0 with *error.
int backupsKept(QString* error = nullptr);
// Refuses a count outside 0 to 9999 with the message naming the field.
bool setBackupsKept(int count, QString* error = nullptr);

// The config row's columns (its key left out) with their stored texts, in table order; empty
// when there is no row. Returns false with *error on a database error.
bool configRow(QList<QPair<QString, QString>>* row, QString* error = nullptr);

// The settings a setting card carries, by what they are.
enum class Field {
    CommunityNumber,
    Sectors,
    SectorKeyType,
    SectorKey,
    OwnerCardType,
    PropertyCardType,
    Rs485Protocol1,
    Rs485Protocol2,
    BlacklistKind,
    UsageLog,
    OwnerCheckWord,
    OldOwnerCheckWord,
    OwnerTransitionDate,
    OwnerDateLimit,
    OwnerUnlimitedAllowed,
    PropertyCheckByte,
    PropertyUnlimitedAllowed,
};
// Those settings of s as column texts, in the form saveSettings takes: what a setting card's
// journal entry keeps until the card was written.
QList<QPair<QString, QString>> columnTexts(const LocalSettings& s, const QList<Field>& fields);

} // namespace Settings
