#include "registers/ElevatorRegister.h"

#include "db/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kSelect = QStringLiteral("SELECT ControlNo, ControlName, sxtime, dxtime, kzqtime, fkldtime, "
                                       "\"地下楼层\", \"顶层楼层\", \"公共楼层\", "
                                       "\"楼层顺序\", RecordNum FROM controlinfo");

ElevatorRegister::Row rowFrom(const QSqlQuery& q)
{
    ElevatorRegister::Row r;
    Elevator& d = r.dev;
    d.number = q.value(0).toString();
    d.name = q.value(1).toString();
    d.openTime = q.value(2).toString();
    d.autoFloorTime = q.value(3).toString();
    d.publicTime = q.value(4).toString();
    d.visitorLinkTime = q.value(5).toString();
    d.basements = q.value(6).toString();
    d.topFloor = q.value(7).toString();
    d.publicFloor = q.value(8).toString();
    d.floorOrder = q.value(9).toString();
    r.recordNum = q.value(10).toString();
    return r;
}

QVector<ElevatorRegister::Row> select(
    const QString& where, const QVariantList& values, QString* error, int limit = -1)
{
    QVector<ElevatorRegister::Row> out;
    QSqlQuery q(Db::connection());
    QString sql = kSelect + where + QStringLiteral(" ORDER BY rid");
    if (limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        if (error)
            *error = QStringLiteral("读取电梯信息失败：") + q.lastError().text();
        return out;
    }
    while (q.next())
        out.append(rowFrom(q));
    return out;
}

bool wholeNumber(const QString& text, int* value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

int ElevatorRegister::ProposeDeviceNo()
{
    QSqlQuery q(Db::connection());
    if (!q.exec(QStringLiteral("SELECT ControlNo FROM controlinfo")))
        return 1;
    QSet<QString> used;
    int n = 0;
    while (q.next()) {
        used.insert(q.value(0).toString().trimmed());
        ++n;
    }
    if (n == 0)
        return 1;
    if (n >= 1000)
        return 0;
    int proposal = 1;
    for (int v = 1; v <= n + 1; ++v)
        if (!used.contains(QString::number(v)))
            proposal = v;
    return proposal;
}

Elevator ElevatorRegister::newDevice()
{
    Elevator d;
    d.number = QString::number(ProposeDeviceNo());
    d.openTime = QStringLiteral("5");
    d.autoFloorTime = QStringLiteral("1");
    d.publicTime = d.openTime;
    d.visitorLinkTime = QStringLiteral("120");
    d.basements = QStringLiteral("0");
    d.topFloor = QStringLiteral("64");
    d.publicFloor = QStringLiteral("0");
    return d;
}

QString ElevatorRegister::validateFloorLayout(
    const QString& basements, const QString& topFloor, const QString& publicFloor, const QString& floorOrder)
{
    int down = 0, top = 0, pub = 0;
    if (!wholeNumber(basements, &down) || down < 0 || down > FloorTable::Positions)
        return QStringLiteral("地下楼层必须是0到64之间的整数!");
    if (!wholeNumber(topFloor, &top) || top < 0 || top > FloorTable::Positions)
        return QStringLiteral("顶层楼层必须是0到64之间的整数!");
    if (top + down > FloorTable::Positions)
        return QStringLiteral("顶层楼层与地下楼层之和不能超过64!");
    if (!wholeNumber(publicFloor, &pub) || pub < -FloorTable::Positions || pub > FloorTable::Positions)
        return QStringLiteral("公共楼层必须是-64到64之间的整数!");
    if (floorOrder.isEmpty())
        return QString();
    const QStringList pieces = floorOrder.split(QLatin1Char(','));
    if (pieces.size() > FloorTable::Positions)
        return QStringLiteral("自定义楼层顺序最多只能有64层!");
    for (int k = 0; k < pieces.size(); ++k) {
        int floor = 0;
        // Each piece becomes one byte on the elevator number card.
        if (pieces.at(k) != pieces.at(k).trimmed() || !wholeNumber(pieces.at(k), &floor) || floor < -128
            || floor > 255)
            return QStringLiteral("自定义楼层顺序的第%1项“%2”不是有效的楼层!").arg(k + 1).arg(pieces.at(k));
    }
    return QString();
}

bool ElevatorRegister::SaveDevice(const Elevator& dev, QString* error)
{
    const QString num = dev.number.trimmed();
    QString problem;
    if (num.isEmpty())
        problem = QStringLiteral("电梯编号不能为空，请添加!");
    else if (dev.name.isEmpty())
        problem = QStringLiteral("电梯名称不能为空，请添加!");
    else
        problem = validateFloorLayout(dev.basements, dev.topFloor, dev.publicFloor, dev.floorOrder);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    QSqlQuery q(Db::connection());
    q.prepare(QStringLiteral("SELECT rid FROM controlinfo WHERE trim(ControlNo) = ? ORDER BY rid LIMIT 1"));
    q.addBindValue(num);
    if (!q.exec()) {
        if (error)
            *error = QStringLiteral("保存电梯信息失败：") + q.lastError().text();
        return false;
    }
    const bool exists = q.next();
    const QVariant rid = exists ? q.value(0) : QVariant();
    const QVariantList values = { dev.number, dev.name, dev.openTime, dev.autoFloorTime, dev.openTime,
        dev.visitorLinkTime, dev.basements, dev.topFloor, dev.publicFloor, dev.floorOrder };
    if (exists) {
        q.prepare(
            QStringLiteral("UPDATE controlinfo SET ControlNo = ?, ControlName = ?, sxtime = ?, dxtime = ?, "
                           "kzqtime = ?, fkldtime = ?, \"地下楼层\" = ?, \"顶层楼层\" = ?, \"公共楼层\" = ?, "
                           "\"楼层顺序\" = ? WHERE rid = ?"));
    } else {
        q.prepare(QStringLiteral("INSERT INTO controlinfo (ControlNo, ControlName, sxtime, dxtime, kzqtime, "
                                 "fkldtime, \"地下楼层\", \"顶层楼层\", \"公共楼层\", \"楼层顺序\") "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    }
    for (const QVariant& v : values)
        q.addBindValue(v.toString().isNull() ? QStringLiteral("") : v.toString());
    if (exists)
        q.addBindValue(rid);
    if (!q.exec()) {
        if (error)
            *error = QStringLiteral("保存电梯信息失败：") + q.lastError().text();
        return false;
    }
    return true;
}

bool ElevatorRegister::LoadDevice(const QString& num, Elevator& dev, QString* error)
{
    const QVector<Row> rows
        = select(QStringLiteral(" WHERE trim(ControlNo) = ?"), { num.trimmed() }, error, 1);
    if (rows.isEmpty())
        return false;
    const Elevator& d = rows.first().dev;
    dev.number = d.number;
    dev.name = d.name;
    dev.openTime = d.openTime;
    dev.autoFloorTime = d.autoFloorTime;
    dev.publicTime = d.publicTime;
    dev.visitorLinkTime = d.visitorLinkTime;
    dev.basements = d.basements;
    dev.topFloor = d.topFloor;
    dev.publicFloor = d.publicFloor;
    dev.floorOrder = d.floorOrder;
    return true;
}

int ElevatorRegister::DeleteDevice(const QString& num, QString* error)
{
    QSqlQuery q(Db::connection());
    q.prepare(
        QStringLiteral("DELETE FROM controlinfo WHERE rid = (SELECT rid FROM controlinfo WHERE ControlNo = ? "
                       "ORDER BY rid LIMIT 1)"));
    q.addBindValue(num);
    if (!q.exec()) {
        if (error)
            *error = QStringLiteral("删除电梯失败：") + q.lastError().text();
        return 0;
    }
    return q.numRowsAffected() > 0 ? 1 : 0;
}

QVector<ElevatorRegister::Row> ElevatorRegister::allRows(QString* error)
{
    return select(QString(), {}, error);
}

QVector<ElevatorRegister::Row> ElevatorRegister::search(int kind, const QString& text, QString* error)
{
    const QString where
        = kind == 0 ? QStringLiteral(" WHERE ControlNo = ?") : QStringLiteral(" WHERE ControlName = ?");
    return select(where, { text }, error, 1);
}

QStringList ElevatorRegister::names()
{
    QStringList out;
    for (const Row& r : allRows())
        out << r.dev.name;
    return out;
}

FloorTable ElevatorRegister::floorTableForName(const QString& elevatorName)
{
    const QVector<Row> rows = select(QStringLiteral(" WHERE ControlName = ?"), { elevatorName }, nullptr, 1);
    if (rows.isEmpty())
        return FloorTableFor(0, FloorTable::Positions, QString());
    const Elevator& d = rows.first().dev;
    // A stored layout that is not a whole number counts as none rather than stopping the list.
    return FloorTableFor(d.basements.trimmed().toInt(), d.topFloor.trimmed().toInt(), d.floorOrder);
}

QStringList ElevatorRegister::floorListItems(const FloorTable& table)
{
    QStringList items;
    for (const QString& name : table.FloorList)
        items << name + QStringLiteral("层");
    return items;
}
