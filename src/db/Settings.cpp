#include "db/Settings.h"

#include "db/Database.h"
#include "db/Schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString text(const QSqlRecord& r, const QString& column)
{
    // A column an older file does not have yet reads as empty.
    const int i = r.indexOf(column);
    return i < 0 ? QString() : r.value(i).toString();
}

QString orDefault(const QString& value, const QString& fallback)
{
    return value.isEmpty() ? fallback : value;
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

} // namespace

bool LoadSettings(LocalSettings& s, QString* error)
{
    QSqlQuery q(Db::connection());
    if (!q.exec(QStringLiteral("SELECT * FROM config ORDER BY rid LIMIT 1"))) {
        if (error)
            *error = QStringLiteral("无法读取本地配置：") + q.lastError().text();
        return false;
    }
    if (!q.next())
        return true;
    const QSqlRecord r = q.record();
    s.communityNumber = text(r, QStringLiteral("xqno"));
    s.port = text(r, QStringLiteral("ComPort"));
    s.rs485Protocol1 = text(r, QStringLiteral("4851协议"));
    s.rs485Protocol2 = text(r, QStringLiteral("4852协议"));
    s.firstSector = text(r, QStringLiteral("sSec"));
    s.lastSector = text(r, QStringLiteral("eSec"));
    s.sectorKey = text(r, QStringLiteral("卡密码"));
    s.sectorKeyMode = text(r, QStringLiteral("卡密码类型"));
    s.ownerCardType = text(r, QStringLiteral("业主安全级别"));
    s.propertyCardType = text(r, QStringLiteral("物业安全级别"));
    s.oldOwnerCheckWord = orDefault(text(r, QStringLiteral("OldUserCheck")), QStringLiteral("0"));
    s.ownerCheckWord = orDefault(text(r, QStringLiteral("UserCheck")), QStringLiteral("0"));
    s.ownerUnlimitedAllowed = orDefault(text(r, QStringLiteral("UserLimitedEn")), QStringLiteral("1"));
    s.propertyCheckByte = orDefault(text(r, QStringLiteral("AdminCheck")), QStringLiteral("0"));
    s.propertyUnlimitedAllowed = orDefault(text(r, QStringLiteral("AdminLimitedEn")), QStringLiteral("1"));
    s.ownerTransitionDate
        = orDefault(text(r, QStringLiteral("UserEffectDate")), QStringLiteral("2017-01-01"));
    s.ownerDateLimit = orDefault(text(r, QStringLiteral("UserLessThanDate")), s.ownerTransitionDate);
    for (int i = 0; i < 10; ++i) {
        const QString n = QString::number(i + 1);
        s.callPasswords[i] = text(r, QStringLiteral("物业密码") + n);
        s.callPasswordFloors[i] = text(r, QStringLiteral("楼层") + n);
        s.callPasswordDates[i] = text(r, QStringLiteral("日期") + n);
    }
    for (int i = 0; i < 5; ++i)
        s.sectors[i] = text(r, QStringLiteral("扇区") + QString::number(i + 1));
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
    s.usageLog = text(r, QStringLiteral("使用记录开关"));
    s.blacklistKind = text(r, QStringLiteral("黑名单类型"));
    s.autoTopUp = text(r, QStringLiteral("自动充值开关"));
    s.autoChangeCardKey = text(r, QStringLiteral("自动修改卡密码"));
    s.lanBusAddress = text(r, QStringLiteral("局域总线IP"));
    s.serverAddress = text(r, QStringLiteral("服务器地址"));
    s.error = QStringLiteral("0");
    return true;
}

bool saveSettings(const QList<QPair<QString, QString>>& columnValues, QString* error)
{
    for (const auto& kv : columnValues) {
        if (!isConfigColumn(kv.first)) {
            if (error)
                *error = QStringLiteral("未知的配置项：") + kv.first;
            return false;
        }
    }
    QSqlDatabase db = Db::connection();
    auto failed = [&](const QSqlError& e) {
        db.rollback();
        if (error)
            *error = QStringLiteral("保存配置失败：") + e.text();
        return false;
    };
    if (!db.transaction())
        return failed(db.lastError());
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT rid FROM config ORDER BY rid LIMIT 1")))
        return failed(q.lastError());
    QVariant rid;
    if (q.next()) {
        rid = q.value(0);
    } else {
        if (!q.exec(QStringLiteral("INSERT INTO config DEFAULT VALUES")))
            return failed(q.lastError());
        rid = q.lastInsertId();
    }
    for (const auto& kv : columnValues) {
        q.prepare(QStringLiteral("UPDATE config SET ") + Db::quoted(kv.first)
            + QStringLiteral(" = ? WHERE rid = ?"));
        q.addBindValue(kv.second.isNull() ? QStringLiteral("") : kv.second);
        q.addBindValue(rid);
        if (!q.exec())
            return failed(q.lastError());
    }
    if (!db.commit())
        return failed(db.lastError());
    return true;
}

bool saveSetting(const QString& column, const QString& value, QString* error)
{
    return saveSettings({ { column, value } }, error);
}
