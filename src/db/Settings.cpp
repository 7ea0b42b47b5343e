/*
 * Keeps the local settings in one row of the config table and converts between the LocalSettings
 * record and each column's stored text. A static list of column descriptions, each with a write
 * and a read conversion, drives loading and saving. Loading runs fill over the row's texts, then
 * applies the date fallback and the sector rule. Every UPDATE goes through saveSettings, which
 * checks all values with settingProblem before touching the database and re-creates a missing row
 * from configDefaults. Reads and writes all pick the row with the lowest rid. The Settings
 * namespace wraps single columns in named getters and setters, and columnTexts turns card fields
 * into the pairs saveSettings takes.
 */
#include "db/Settings.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "db/TextColumns.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

namespace {

// Column names used in more than one place (defaults, validation and the Settings getters and
// setters), kept here so the spellings cannot drift apart.
const QString kCommunity = QStringLiteral("xqno");
const QString kLanBus = QStringLiteral("局域总线IP");
const QString kComPort = QStringLiteral("ComPort");
const QString kAutoTopUp = QStringLiteral("自动充值开关");
const QString kAutoChangeCardKey = QStringLiteral("自动修改卡密码");
const QString kBackupsKept = QStringLiteral("备份保留数");
// Shared by the backup-count check and its error message, so the range in the message matches what
// is refused.
constexpr int kMostBackupsKept = 9999;
const QString kOn = QStringLiteral("开");
const QString kOff = QStringLiteral("关");
constexpr int kLastCommunity = 65535; // two bytes on every card
const QString kNoCommunity = QStringLiteral("小区号不能为空!");
const QString kCommunityRange = QStringLiteral("小区号必须是0到65535之间的整数!");
const QString kNoRow = QStringLiteral("数据库缺少设置记录（config），请运行 db upgrade 修复");

// A column's text by name; empty for a column the row does not have.
using ColumnText = std::function<QString(const QString&)>;

// Used where an older database has the column but holds no text in it yet.
QString orDefault(const QString& value, const QString& column)
{
    return value.isEmpty() ? configDefault(column) : value;
}

// A column counts as known when the schema's config table lists it, either as a base column or as
// a later upgrade column. This includes sSec, eSec and the backup count, which have no setting
// column.
bool isConfigColumn(const QString& column)
{
    for (const TableDef& t : schemaTables()) {
        if (t.name != QLatin1String("config"))
            continue;
        if (t.baseColumns.contains(column))
            return true;
        for (const ColumnDef& c : t.upgradeColumns)
            if (c.name == column)
                return true;
    }
    return false;
}

using SettingColumn = Db::TextColumn<LocalSettings>;

// A chooser's item number; a text that is no number is no item chosen.
SettingColumn choiceColumn(const char* name, std::optional<int> LocalSettings::*field)
{
    // Reading never fails: an unreadable text clears the field instead of refusing the load, so a
    // chooser column can never make fill or settingProblem report a problem.
    return { QString::fromUtf8(name), [=](const LocalSettings& s) { return Db::Text::of(s.*field); },
        [=](const QString& text, LocalSettings& s) {
            if (!Db::Text::read(text, s.*field))
                (s.*field).reset();
            return true;
        } };
}

// Entry i of a numbered setting: the column stem + (i + 1).
template <typename T, std::size_t N>
SettingColumn entryColumn(const char* stem, int i, std::array<T, N> LocalSettings::*field)
{
    // Example: stem "扇区" with i = 0 names column "扇区1", and i = 4 names "扇区5". The index is
    // converted once and captured, so both lambdas address the same array slot.
    const std::size_t e = std::size_t(i);
    return { QString::fromUtf8(stem) + QString::number(i + 1),
        [=](const LocalSettings& s) { return Db::Text::of((s.*field)[e]); },
        [=](const QString& text, LocalSettings& s) { return Db::Text::read(text, (s.*field)[e]); } };
}

SettingColumn switchColumn(const QString& name, bool LocalSettings::*field)
{
    // Only the exact text kOn reads as on. Any other text, including an empty one, reads as off
    // and is never refused.
    return { name, [=](const LocalSettings& s) { return s.*field ? kOn : kOff; },
        [=](const QString& text, LocalSettings& s) {
            s.*field = text == kOn;
            return true;
        } };
}

// Every setting with its column and the text it is kept as. The sSec and eSec columns are
// read only for the sector rule; the floors of the call passwords are not used.
const std::vector<SettingColumn>& settingColumns()
{
    // The list is built once, on first use, and lives for the whole program. settingColumn can
    // therefore hand out pointers into it. The order matters to fill: the first unreadable column
    // in this order is the one its message names.
    static const std::vector<SettingColumn> columns = [] {
        std::vector<SettingColumn> c = {
            Db::column<LocalSettings>("xqno", &LocalSettings::communityNumber),
            Db::column<LocalSettings>("ComPort", &LocalSettings::port),
            Db::column<LocalSettings>("卡密码", &LocalSettings::sectorKey),
            choiceColumn("卡密码类型", &LocalSettings::sectorKeyType),
            choiceColumn("业主安全级别", &LocalSettings::ownerCardType),
            choiceColumn("物业安全级别", &LocalSettings::propertyCardType),
            choiceColumn("4851协议", &LocalSettings::rs485Protocol1),
            choiceColumn("4852协议", &LocalSettings::rs485Protocol2),
            choiceColumn("黑名单类型", &LocalSettings::blacklistKind),
            Db::column<LocalSettings>("UserCheck", &LocalSettings::ownerCheckWord),
            Db::column<LocalSettings>("OldUserCheck", &LocalSettings::oldOwnerCheckWord),
            Db::column<LocalSettings>("AdminCheck", &LocalSettings::propertyCheckByte),
            Db::flagColumn<LocalSettings>("UserLimitedEn", "1", "0", &LocalSettings::ownerUnlimitedAllowed),
            Db::flagColumn<LocalSettings>(
                "AdminLimitedEn", "1", "0", &LocalSettings::propertyUnlimitedAllowed),
            Db::column<LocalSettings>("UserEffectDate", &LocalSettings::ownerTransitionDate),
            Db::column<LocalSettings>("UserLessThanDate", &LocalSettings::ownerDateLimit),
            switchColumn(QStringLiteral("使用记录开关"), &LocalSettings::usageLog),
            switchColumn(kAutoTopUp, &LocalSettings::autoTopUp),
            switchColumn(kAutoChangeCardKey, &LocalSettings::autoChangeCardKey),
            Db::column<LocalSettings>("局域总线IP", &LocalSettings::lanBusAddress),
            Db::column<LocalSettings>("服务器地址", &LocalSettings::serverAddress),
        };
        // The five sectors become 扇区1 to 扇区5. The call passwords and their dates are pushed in
        // alternation, 物业密码1 then 日期1, up to 物业密码10 and 日期10.
        for (int i = 0; i < 5; ++i)
            c.push_back(entryColumn("扇区", i, &LocalSettings::sectors));
        for (int i = 0; i < 10; ++i) {
            c.push_back(entryColumn("物业密码", i, &LocalSettings::callPasswords));
            c.push_back(entryColumn("日期", i, &LocalSettings::callPasswordDates));
        }
        return c;
    }();
    return columns;
}

// Linear search by exact column name. Returns null for a column with no setting, such as sSec,
// eSec or the backup count, and callers must skip those.
const SettingColumn* settingColumn(const QString& column)
{
    for (const SettingColumn& c : settingColumns())
        if (c.name == column)
            return &c;
    return nullptr;
}

// The check words, the unlimited flags and the transition date take their default when the
// row leaves them empty.
bool defaultedWhenEmpty(const QString& column)
{
    // Only these columns fall back to configDefault when empty. Any other empty column goes to its
    // read conversion as an empty text.
    static const QStringList columns = { QStringLiteral("OldUserCheck"), QStringLiteral("UserCheck"),
        QStringLiteral("UserLimitedEn"), QStringLiteral("AdminCheck"), QStringLiteral("AdminLimitedEn"),
        QStringLiteral("UserEffectDate") };
    return columns.contains(column);
}

// Without a first sector the five sectors follow on from sSec; false with the message when sSec
// is no number.
bool applySectorRule(LocalSettings& s, const ColumnText& text, QString* error)
{
    // A first sector that tests true means the stored sectors stand as read. Otherwise they are
    // derived from sSec.
    if (s.sectors[0])
        return true;
    const QString firstText = text(QStringLiteral("sSec"));
    std::optional<int> first;
    // An empty sSec fails here as well, because the read then leaves first without a value.
    if (!Db::Text::read(firstText, first) || !first) {
        if (error)
            *error = QStringLiteral("本地配置的起始扇区“%1”不是数字").arg(firstText);
        return false;
    }
    // Example: sSec "3" gives sectors 3, 4, 5, 6, 7. eSec is never consulted.
    for (int i = 0; i < 5; ++i)
        s.sectors[std::size_t(i)] = *first + i;
    return true;
}

bool fill(LocalSettings& out, const ColumnText& stored, QString* error)
{
    // Wraps the raw lookup so each listed column gets its default when empty. The same lambda also
    // feeds applySectorRule, so sSec goes through it too, but sSec is not in the defaulted list.
    const auto text = [&stored](const QString& column) {
        const QString t = stored(column);
        return t.isEmpty() && defaultedWhenEmpty(column) ? configDefault(column) : t;
    };
    // Works on a fresh record. The caller's record is replaced only at the end, in one assignment.
    LocalSettings s;
    QString problem;
    // Reading continues past a bad column, so every other field is still filled. Only the first
    // failure's message is kept.
    for (const SettingColumn& c : settingColumns())
        if (!c.read(text(c.name), s) && problem.isEmpty())
            problem = QStringLiteral("无法读取本地配置：") + Db::unreadableText(c.name, text(c.name));
    // Without its own upper limit the owner card change is limited to its transition date.
    if (!s.ownerDateLimit.isValid())
        s.ownerDateLimit = s.ownerTransitionDate;
    // The sector rule runs even after a column failed, so the sectors are still set where
    // possible.
    QString sectorProblem;
    const bool sectors = applySectorRule(s, text, &sectorProblem);
    // The record is handed back even when false is returned, matching the header's promise that
    // the other fields are filled.
    out = s;
    // A column failure takes precedence over the sector message.
    if (problem.isEmpty())
        problem = sectorProblem;
    if (problem.isEmpty())
        return sectors;
    if (error)
        *error = problem;
    return false;
}

// Writes the columns of the settings named, as their texts; false with *error.
bool saveColumns(const LocalSettings& s, const QStringList& columns, QString* error)
{
    // Names with no setting column are dropped silently. Each remaining value is the write
    // conversion's text, which saveSettings then validates like any other input.
    QList<QPair<QString, QString>> values;
    for (const QString& name : columns)
        if (const SettingColumn* c = settingColumn(name))
            values.append({ name, c->write(s) });
    return saveSettings(values, error);
}

// The config row with every column; a record without fields when the table has no row.
bool firstConfigRecord(QSqlRecord* record, QString* error)
{
    QSqlQuery q(Db::connection());
    // Lowest rid, the same row that saveSettings and readSetting choose, so all of them see one
    // row even if the table has more.
    if (!Db::run(q, QStringLiteral("SELECT * FROM config ORDER BY rid LIMIT 1"), {},
            QStringLiteral("无法读取本地配置"), error))
        return false;
    *record = q.next() ? q.record() : QSqlRecord();
    return true;
}

bool isCommunityNumber(const QString& value)
{
    // The length limit keeps toInt within int range. Example: "99999" matches the pattern but
    // exceeds 65535 and is refused, while "007" passes as 7.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    return digits.match(value).hasMatch() && value.toInt() <= kLastCommunity;
}

bool isBackupCount(const QString& value)
{
    // Up to four digits, so "10000" is refused by the pattern itself. A minus sign never matches,
    // so a negative count fails.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    return digits.match(value).hasMatch() && value.toInt() <= kMostBackupsKept;
}

bool isIpv4(const QString& host)
{
    static const QRegularExpression dotted(
        QStringLiteral("^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){3}"
                       "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$"));
    return dotted.match(host).hasMatch();
}

bool isHostName(const QString& host)
{
    // Labels of 1 to 63 letters, digits or hyphens, without a hyphen at either end, joined by
    // single dots.
    static const QRegularExpression labels(QStringLiteral(
        "^([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
    // Dotted digits are an address or nothing: "256.1.1.1" is no host name.
    return host.size() <= 253 && labels.match(host).hasMatch() && !numeric.match(host).hasMatch();
}

bool isLanBusAddress(const QString& value)
{
    QString host = value;
    const int colon = int(value.lastIndexOf(QLatin1Char(':')));
    if (colon >= 0) {
        bool ok = false;
        const int port = value.mid(colon + 1).toInt(&ok);
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        // The digit pattern allows only plain digits after the colon. The range check then refuses
        // 0 and anything above 65535.
        if (!ok || !digits.match(value.mid(colon + 1)).hasMatch() || port < 1 || port > 65535)
            return false;
        host = value.left(colon);
    }
    return isIpv4(host) || isHostName(host);
}

} // namespace

const QList<QPair<QString, QString>>& configDefaults()
{
    // Blank cards carry the key FF FF FF FF FF FF, so a new installation writes them with that
    // fixed key and leaves the keys alone.
    static const QList<QPair<QString, QString>> defaults = {
        { kCommunity, QStringLiteral("1") },
        { kComPort, QString() },
        { QStringLiteral("sSec"), QStringLiteral("1") },
        { QStringLiteral("eSec"), QStringLiteral("5") },
        { QStringLiteral("业主安全级别"), QStringLiteral("0") },
        { QStringLiteral("物业安全级别"), QStringLiteral("0") },
        { QStringLiteral("扇区1"), QStringLiteral("1") },
        { QStringLiteral("扇区2"), QStringLiteral("2") },
        { QStringLiteral("扇区3"), QStringLiteral("3") },
        { QStringLiteral("扇区4"), QStringLiteral("4") },
        { QStringLiteral("扇区5"), QStringLiteral("5") },
        { QStringLiteral("卡密码"), QStringLiteral("FFFFFFFFFFFF") },
        { QStringLiteral("卡密码类型"), QStringLiteral("1") },
        { QStringLiteral("4851协议"), QStringLiteral("0") },
        { QStringLiteral("4852协议"), QStringLiteral("0") },
        { QStringLiteral("黑名单类型"), QStringLiteral("0") },
        { QStringLiteral("使用记录开关"), kOff },
        { kAutoTopUp, kOff },
        { kLanBus, QStringLiteral("127.0.0.1") },
        { kAutoChangeCardKey, kOff },
        { QStringLiteral("OldUserCheck"), QStringLiteral("0") },
        { QStringLiteral("UserCheck"), QStringLiteral("0") },
        { QStringLiteral("UserLimitedEn"), QStringLiteral("1") },
        { QStringLiteral("AdminCheck"), QStringLiteral("0") },
        { QStringLiteral("AdminLimitedEn"), QStringLiteral("1") },
        { QStringLiteral("UserEffectDate"), QStringLiteral("2017-01-01") },
        { QStringLiteral("UserLessThanDate"), QStringLiteral("2017-01-01") },
        { kBackupsKept, QStringLiteral("30") },
    };
    return defaults;
}

QString configDefault(const QString& column)
{
    // Linear search. A column with no default gives a null string, which the callers treat as
    // empty.
    for (const auto& kv : configDefaults())
        if (kv.first == column)
            return kv.second;
    return QString();
}

LocalSettings defaultSettings()
{
    LocalSettings s;
    // The default list stands in for the stored row. Errors are not collected, so this relies on
    // the defaults being readable.
    fill(s, configDefault, nullptr);
    return s;
}

bool insertDefaultConfigRow(QString* error)
{
    QStringList names, marks;
    QVariantList values;
    for (const auto& kv : configDefaults()) {
        names << Db::quoted(kv.first);
        marks << QStringLiteral("?");
        // A null default, such as the ComPort one, is bound as an empty string, so the column gets
        // empty text rather than a null value.
        values << (kv.second.isNull() ? QStringLiteral("") : kv.second);
    }
    QSqlQuery q(Db::connection());
    // The column names and the "?" marks are built in the same loop, so names and bound values
    // line up one to one.
    return Db::run(q,
        QStringLiteral("INSERT INTO config (") + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
            + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
        values, QStringLiteral("无法写入默认配置"), error);
}

bool LoadSettings(LocalSettings& s, QString* error)
{
    QSqlRecord r;
    if (!firstConfigRecord(&r, error))
        return false;
    if (r.isEmpty()) {
        // Without the row every setting would read as empty, and the first one used (the
        // community number on every card) would be refused as no number.
        if (error)
            *error = kNoRow;
        return false;
    }
    // A column an older file does not have yet reads as empty.
    return fill(
        s,
        [&r](const QString& column) {
            // indexOf returns -1 for a column this row does not have, and that column reads as
            // empty.
            const int i = r.indexOf(column);
            return i < 0 ? QString() : r.value(i).toString();
        },
        error);
}

QString settingProblem(const QString& column, const QString& value)
{
    // Checked before the generic read so that an empty or out-of-range community number gets its
    // own message rather than the generic one.
    if (column == kCommunity) {
        if (value.isEmpty())
            return kNoCommunity;
        if (!isCommunityNumber(value))
            return kCommunityRange;
    }
    if (column == kBackupsKept && !isBackupCount(value))
        return QStringLiteral("自动备份保留份数必须是0到%1之间的整数!").arg(kMostBackupsKept);
    if (column == kLanBus && !isLanBusAddress(value))
        return QStringLiteral("局域总线IP必须是IPv4地址或主机名!");
    // The value is read into a scratch record only to see whether its conversion accepts it.
    // Columns with no setting column, and the chooser and switch columns, pass here
    // unconditionally.
    LocalSettings s;
    const SettingColumn* setting = settingColumn(column);
    if (setting && !setting->read(value, s))
        return QStringLiteral("%1的值“%2”无效!").arg(column, value);
    return QString();
}

bool saveSettings(const QList<QPair<QString, QString>>& columnValues, QString* error)
{
    // Every value is validated before the transaction starts, so one bad pair means nothing is
    // written.
    for (const auto& kv : columnValues) {
        const QString problem = isConfigColumn(kv.first) ? settingProblem(kv.first, kv.second)
                                                         : QStringLiteral("未知的配置项：") + kv.first;
        if (!problem.isEmpty()) {
            if (error)
                *error = problem;
            return false;
        }
    }
    const QString what = QStringLiteral("保存配置失败");
    return Db::inTransaction(what, error, [&] {
        QSqlQuery q(Db::connection());
        // Uses the first row if there is one. Otherwise it inserts the defaults and selects again,
        // so the updates always have a rid.
        if (!Db::run(q, QStringLiteral("SELECT rid FROM config ORDER BY rid LIMIT 1"), {}, what, error))
            return false;
        QVariant rid;
        if (q.next()) {
            rid = q.value(0);
        } else {
            if (!insertDefaultConfigRow(error))
                return false;
            if (!Db::run(q, QStringLiteral("SELECT rid FROM config ORDER BY rid LIMIT 1"), {}, what, error)
                || !q.next())
                return false;
            rid = q.value(0);
        }
        // One UPDATE per column on that rid, in the order given. A later pair for the same column
        // overwrites an earlier one.
        for (const auto& kv : columnValues) {
            if (!Db::run(q,
                    QStringLiteral("UPDATE config SET ") + Db::quoted(kv.first)
                        + QStringLiteral(" = ? WHERE rid = ?"),
                    { kv.second.isNull() ? QStringLiteral("") : kv.second, rid }, what, error))
                return false;
        }
        return true;
    });
}

bool saveSetting(const QString& column, const QString& value, QString* error)
{
    return saveSettings({ { column, value } }, error);
}

bool readSetting(const QString& column, QString* value, QString* error)
{
    // The column name goes into the query text, not a bound value, so only a column the schema
    // lists is accepted.
    if (!isConfigColumn(column)) {
        if (error)
            *error = QStringLiteral("未知的配置项：") + column;
        return false;
    }
    QSqlQuery q(Db::connection());
    if (!Db::run(q,
            QStringLiteral("SELECT ") + Db::quoted(column)
                + QStringLiteral(" FROM config ORDER BY rid LIMIT 1"),
            {}, QStringLiteral("无法读取本地配置"), error))
        return false;
    // No row is an error here, unlike firstConfigRecord, which reports it as an empty record.
    if (!q.next()) {
        if (error)
            *error = kNoRow;
        return false;
    }
    *value = q.value(0).toString();
    return true;
}

namespace {

// Gives an empty string when the read fails. The reason is then in *error, if one was supplied.
QString storedText(const QString& column, QString* error)
{
    QString value;
    return readSetting(column, &value, error) ? value : QString();
}

} // namespace

namespace Settings {

QString comPort(QString* error)
{
    return storedText(kComPort, error);
}

bool setComPort(const QString& port, QString* error)
{
    return saveSetting(kComPort, port, error);
}

std::optional<int> communityNumber(QString* error)
{
    std::optional<int> number;
    // The number starts without a value, so an empty stored text gives no number.
    Db::Text::read(storedText(kCommunity, error), number);
    return number;
}

bool setCommunityNumber(std::optional<int> number, QString* error)
{
    // The range is checked on the number itself. saveSettings then checks the written text again.
    const QString problem = communityNumberProblem(number);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    // A fresh record carries the one value. Only the community column is written, so its other
    // fields do not matter.
    LocalSettings s;
    s.communityNumber = number;
    return saveColumns(s, { kCommunity }, error);
}

QString communityNumberProblem(std::optional<int> number)
{
    if (!number)
        return kNoCommunity;
    return *number < 0 || *number > kLastCommunity ? kCommunityRange : QString();
}

QString lanBusAddress(QString* error)
{
    return storedText(kLanBus, error);
}

bool setLanBusAddress(const QString& address, QString* error)
{
    return saveSetting(kLanBus, address, error);
}

QString lanBusAddressProblem(const QString& address)
{
    return settingProblem(kLanBus, address);
}

bool autoTopUp(QString* error)
{
    // A read failure gives an empty text and so reads as off.
    return storedText(kAutoTopUp, error) == kOn;
}

bool setAutoTopUp(bool on, QString* error)
{
    LocalSettings s;
    s.autoTopUp = on;
    return saveColumns(s, { kAutoTopUp }, error);
}

bool autoChangeCardKey(QString* error)
{
    return storedText(kAutoChangeCardKey, error) == kOn;
}

bool setAutoChangeCardKey(bool on, QString* error)
{
    LocalSettings s;
    s.autoChangeCardKey = on;
    return saveColumns(s, { kAutoChangeCardKey }, error);
}

bool setServerAddress(const QString& address, QString* error)
{
    LocalSettings s;
    s.serverAddress = address;
    return saveColumns(s, { QStringLiteral("服务器地址") }, error);
}

bool setCallPasswords(const std::array<std::optional<qint64>, 10>& passwords, QString* error)
{
    LocalSettings s;
    s.callPasswords = passwords;
    QStringList columns;
    // The names built here match the ones entryColumn gives, 物业密码1 to 物业密码10. The date columns are
    // not written.
    for (int i = 0; i < int(passwords.size()); ++i)
        columns << QStringLiteral("物业密码%1").arg(i + 1);
    return saveColumns(s, columns, error);
}

int backupsKept(QString* error)
{
    QString stored;
    if (!readSetting(kBackupsKept, &stored, error))
        return 0;
    // An older file's new column is empty until it is set: the default then.
    const QString value = orDefault(stored.trimmed(), kBackupsKept);
    return isBackupCount(value) ? value.toInt() : configDefault(kBackupsKept).toInt();
}

bool setBackupsKept(int count, QString* error)
{
    // A count outside 0 to 9999 turns into text that isBackupCount refuses, through
    // settingProblem.
    return saveSetting(kBackupsKept, QString::number(count), error);
}

namespace {

    QStringList columnsOf(Field field)
    {
        // Each field maps to the columns that hold it. Sectors spans five columns, and every other
        // field spans one.
        switch (field) {
        case Field::CommunityNumber:
            return { kCommunity };
        case Field::Sectors:
            return { QStringLiteral("扇区1"), QStringLiteral("扇区2"), QStringLiteral("扇区3"),
                QStringLiteral("扇区4"), QStringLiteral("扇区5") };
        case Field::SectorKeyType:
            return { QStringLiteral("卡密码类型") };
        case Field::SectorKey:
            return { QStringLiteral("卡密码") };
        case Field::OwnerCardType:
            return { QStringLiteral("业主安全级别") };
        case Field::PropertyCardType:
            return { QStringLiteral("物业安全级别") };
        case Field::Rs485Protocol1:
            return { QStringLiteral("4851协议") };
        case Field::Rs485Protocol2:
            return { QStringLiteral("4852协议") };
        case Field::BlacklistKind:
            return { QStringLiteral("黑名单类型") };
        case Field::UsageLog:
            return { QStringLiteral("使用记录开关") };
        case Field::OwnerCheckWord:
            return { QStringLiteral("UserCheck") };
        case Field::OldOwnerCheckWord:
            return { QStringLiteral("OldUserCheck") };
        case Field::OwnerTransitionDate:
            return { QStringLiteral("UserEffectDate") };
        case Field::OwnerDateLimit:
            return { QStringLiteral("UserLessThanDate") };
        case Field::OwnerUnlimitedAllowed:
            return { QStringLiteral("UserLimitedEn") };
        case Field::PropertyCheckByte:
            return { QStringLiteral("AdminCheck") };
        case Field::PropertyUnlimitedAllowed:
            return { QStringLiteral("AdminLimitedEn") };
        }
        // Reached only for a value outside the listed enumerators, which gives no columns.
        return {};
    }

} // namespace

QList<QPair<QString, QString>> columnTexts(const LocalSettings& s, const QList<Field>& fields)
{
    QList<QPair<QString, QString>> texts;
    // Every name that columnsOf gives has a setting column, so each listed field adds its texts,
    // in the order the fields are given.
    for (const Field field : fields)
        for (const QString& name : columnsOf(field))
            if (const SettingColumn* c = settingColumn(name))
                texts.append({ name, c->write(s) });
    return texts;
}

bool configRow(QList<QPair<QString, QString>>* row, QString* error)
{
    // Cleared first, so a missing row leaves an empty list and still returns true.
    row->clear();
    QSqlRecord r;
    if (!firstConfigRecord(&r, error))
        return false;
    for (int i = 0; i < r.count(); ++i)
        if (r.fieldName(i) != QLatin1String("rid"))
            row->append({ r.fieldName(i), r.value(i).toString() });
    return true;
}

} // namespace Settings
