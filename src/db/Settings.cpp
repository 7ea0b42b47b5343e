#include "db/Settings.h"

#include "db/Database.h"
#include "db/Schema.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

namespace {

const QString kCommunity = QStringLiteral("xqno");
const QString kLanBus = QStringLiteral("局域总线IP");
const QString kComPort = QStringLiteral("ComPort");
const QString kAutoTopUp = QStringLiteral("自动充值开关");
const QString kAutoChangeCardKey = QStringLiteral("自动修改卡密码");
const QString kBackupsKept = QStringLiteral("备份保留数");
constexpr int kMostBackupsKept = 9999;
const QString kOn = QStringLiteral("开");
const QString kOff = QStringLiteral("关");
const QString kNoRow = QStringLiteral("数据库缺少设置记录（config），请运行 db upgrade 修复");

// A column's text by name; empty for a column the row does not have.
using ColumnText = std::function<QString(const QString&)>;

QString orDefault(const QString& value, const QString& column)
{
    return value.isEmpty() ? configDefault(column) : value;
}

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

bool fill(LocalSettings& s, const ColumnText& text, QString* error)
{
    s.communityNumber = text(kCommunity);
    s.port = text(kComPort);
    s.rs485Protocol1 = text(QStringLiteral("4851协议"));
    s.rs485Protocol2 = text(QStringLiteral("4852协议"));
    s.firstSector = text(QStringLiteral("sSec"));
    s.lastSector = text(QStringLiteral("eSec"));
    s.sectorKey = text(QStringLiteral("卡密码"));
    s.sectorKeyMode = text(QStringLiteral("卡密码类型"));
    s.ownerCardType = text(QStringLiteral("业主安全级别"));
    s.propertyCardType = text(QStringLiteral("物业安全级别"));
    s.oldOwnerCheckWord = orDefault(text(QStringLiteral("OldUserCheck")), QStringLiteral("OldUserCheck"));
    s.ownerCheckWord = orDefault(text(QStringLiteral("UserCheck")), QStringLiteral("UserCheck"));
    s.ownerUnlimitedAllowed
        = orDefault(text(QStringLiteral("UserLimitedEn")), QStringLiteral("UserLimitedEn"));
    s.propertyCheckByte = orDefault(text(QStringLiteral("AdminCheck")), QStringLiteral("AdminCheck"));
    s.propertyUnlimitedAllowed
        = orDefault(text(QStringLiteral("AdminLimitedEn")), QStringLiteral("AdminLimitedEn"));
    s.ownerTransitionDate
        = orDefault(text(QStringLiteral("UserEffectDate")), QStringLiteral("UserEffectDate"));
    // Without its own upper limit the owner card change is limited to its transition date.
    const QString limit = text(QStringLiteral("UserLessThanDate"));
    s.ownerDateLimit = limit.isEmpty() ? s.ownerTransitionDate : limit;
    for (int i = 0; i < 10; ++i) {
        const QString n = QString::number(i + 1);
        s.callPasswords[i] = text(QStringLiteral("物业密码") + n);
        s.callPasswordFloors[i] = text(QStringLiteral("楼层") + n);
        s.callPasswordDates[i] = text(QStringLiteral("日期") + n);
    }
    for (int i = 0; i < 5; ++i)
        s.sectors[i] = text(QStringLiteral("扇区") + QString::number(i + 1));
    if (s.sectors[0].isEmpty()) {
        // Without a first sector the five sectors follow on from sSec.
        bool ok = false;
        const int first = s.firstSector.trimmed().toInt(&ok);
        if (!ok) {
            if (error)
                *error = QStringLiteral("本地配置的起始扇区“%1”不是数字").arg(s.firstSector);
            return false;
        }
        for (int i = 0; i < 5; ++i)
            s.sectors[i] = QString::number(first + i);
    }
    s.usageLog = text(QStringLiteral("使用记录开关"));
    s.blacklistKind = text(QStringLiteral("黑名单类型"));
    s.autoTopUp = text(kAutoTopUp);
    s.autoChangeCardKey = text(kAutoChangeCardKey);
    s.lanBusAddress = text(kLanBus);
    s.serverAddress = text(QStringLiteral("服务器地址"));
    s.error = QStringLiteral("0");
    return true;
}

// The config row with every column; a record without fields when the table has no row.
bool firstConfigRecord(QSqlRecord* record, QString* error)
{
    QSqlQuery q(Db::connection());
    if (!Db::run(q, QStringLiteral("SELECT * FROM config ORDER BY rid LIMIT 1"), {},
            QStringLiteral("无法读取本地配置"), error))
        return false;
    *record = q.next() ? q.record() : QSqlRecord();
    return true;
}

bool isCommunityNumber(const QString& value)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    return digits.match(value).hasMatch() && value.toInt() <= 65535;
}

bool isBackupCount(const QString& value)
{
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
    for (const auto& kv : configDefaults())
        if (kv.first == column)
            return kv.second;
    return QString();
}

LocalSettings defaultSettings()
{
    LocalSettings s;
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
        values << (kv.second.isNull() ? QStringLiteral("") : kv.second);
    }
    QSqlQuery q(Db::connection());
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
            const int i = r.indexOf(column);
            return i < 0 ? QString() : r.value(i).toString();
        },
        error);
}

QString settingProblem(const QString& column, const QString& value)
{
    if (column == kCommunity) {
        if (value.isEmpty())
            return QStringLiteral("小区号不能为空!");
        if (!isCommunityNumber(value))
            return QStringLiteral("小区号必须是0到65535之间的整数!");
    }
    if (column == kBackupsKept && !isBackupCount(value))
        return QStringLiteral("自动备份保留份数必须是0到%1之间的整数!").arg(kMostBackupsKept);
    if (column == kLanBus && !isLanBusAddress(value))
        return QStringLiteral("局域总线IP必须是IPv4地址或主机名!");
    return QString();
}

bool saveSettings(const QList<QPair<QString, QString>>& columnValues, QString* error)
{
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
    if (!q.next()) {
        if (error)
            *error = kNoRow;
        return false;
    }
    *value = q.value(0).toString();
    return true;
}

namespace {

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

QString communityNumber(QString* error)
{
    return storedText(kCommunity, error);
}

bool setCommunityNumber(const QString& number, QString* error)
{
    return saveSetting(kCommunity, number, error);
}

QString communityNumberProblem(const QString& number)
{
    return settingProblem(kCommunity, number);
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
    return storedText(kAutoTopUp, error) == kOn;
}

bool setAutoTopUp(bool on, QString* error)
{
    return saveSetting(kAutoTopUp, on ? kOn : kOff, error);
}

bool autoChangeCardKey(QString* error)
{
    return storedText(kAutoChangeCardKey, error) == kOn;
}

bool setAutoChangeCardKey(bool on, QString* error)
{
    return saveSetting(kAutoChangeCardKey, on ? kOn : kOff, error);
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
    return saveSetting(kBackupsKept, QString::number(count), error);
}

bool configRow(QList<QPair<QString, QString>>* row, QString* error)
{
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
