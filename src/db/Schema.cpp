#include "db/Schema.h"

#include "db/Database.h"
#include "db/Engine.h"

namespace {

const QString v20 = QStringLiteral("varchar(20)");
const QString v200 = QStringLiteral("varchar(200)");

QVector<ColumnDef> narrow(const QStringList& names)
{
    QVector<ColumnDef> out;
    for (const QString& n : names)
        out.append({ n, v20 });
    return out;
}

QStringList numbered(const QString& stem, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << stem + QString::number(i);
    return out;
}

TableDef issueRecordTable()
{
    return { QStringLiteral("CardRecord"), QStringLiteral("CardRecord"),
        { QStringLiteral("缴费日期"), QStringLiteral("缴费时间"), QStringLiteral("卡号"),
            QStringLiteral("姓名"), QStringLiteral("住址"), QStringLiteral("注销"),
            QStringLiteral("次数限制"), QStringLiteral("日期限制"), QStringLiteral("创建时间") },
        narrow({ QStringLiteral("操作员") }) };
}

TableDef elevatorTable()
{
    QVector<ColumnDef> up
        = narrow({ QStringLiteral("地下楼层"), QStringLiteral("顶层楼层"), QStringLiteral("公共楼层") });
    up.append({ QStringLiteral("楼层顺序"), v200 });
    up.append({ QStringLiteral("RecordNum"), v200 });
    return { QStringLiteral("controlinfo"), QStringLiteral("controlinfo"),
        { QStringLiteral("ControlNo"), QStringLiteral("ControlName"), QStringLiteral("sxtime"),
            QStringLiteral("dxtime"), QStringLiteral("kzqtime"), QStringLiteral("fkldtime") },
        up };
}

TableDef ownerTable()
{
    QStringList base = { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("住址"),
        QStringLiteral("电话"), QStringLiteral("有效次数"), QStringLiteral("有效日期"),
        QStringLiteral("限制类型"), QStringLiteral("收费标准"), QStringLiteral("收费标志"),
        QStringLiteral("星期限制"), QStringLiteral("起始时间"), QStringLiteral("截止时间"),
        QStringLiteral("时段标志"), QStringLiteral("创建日期"), QStringLiteral("创建时间"),
        QStringLiteral("备注信息"), QStringLiteral("注销") };
    base << numbered(QStringLiteral("kzqname"), 8) << numbered(QStringLiteral("lc"), 8);
    QVector<ColumnDef> up;
    for (int i = 1; i <= 8; ++i) {
        const QString n = QString::number(i);
        for (const char* stem : { "地下楼层", "顶层楼层", "kzqno", "auto", "门牌号" })
            up.append({ QString::fromUtf8(stem) + n, v20 });
        up.append({ QStringLiteral("楼层顺序") + n, v200 });
    }
    up << narrow({ QStringLiteral("PassDev"), QStringLiteral("PassNo"), QStringLiteral("PassCount"),
        QStringLiteral("PassNew"), QStringLiteral("PayDayTimes") });
    return { QStringLiteral("UserIcinfo"), QStringLiteral("usericinfo"), base, up };
}

TableDef settingsTable()
{
    QStringList names = { QStringLiteral("业主安全级别"), QStringLiteral("物业安全级别") };
    names << numbered(QStringLiteral("扇区"), 5);
    names << QStringLiteral("卡密码") << QStringLiteral("卡密码类型") << QStringLiteral("4851协议")
          << QStringLiteral("4852协议") << QStringLiteral("黑名单类型") << QStringLiteral("使用记录开关")
          << QStringLiteral("自动充值开关") << QStringLiteral("局域总线IP")
          << QStringLiteral("自动修改卡密码") << QStringLiteral("OldUserCheck") << QStringLiteral("UserCheck")
          << QStringLiteral("UserLimitedEn") << QStringLiteral("AdminCheck")
          << QStringLiteral("AdminLimitedEn") << QStringLiteral("UserEffectDate")
          << QStringLiteral("UserLessThanDate");
    for (int i = 1; i <= 10; ++i) {
        const QString n = QString::number(i);
        names << QStringLiteral("物业密码") + n << QStringLiteral("楼层") + n << QStringLiteral("日期") + n;
    }
    return { QStringLiteral("config"), QStringLiteral("config"),
        { QStringLiteral("xqno"), QStringLiteral("ComPort"), QStringLiteral("sSec"), QStringLiteral("eSec") },
        // The server link's "HOST[:PORT]"; empty: no server link. Then how many of the daily
        // automatic backups are kept (0: none made).
        narrow(names) << ColumnDef { QStringLiteral("服务器地址"), v200 }
                      << ColumnDef { QStringLiteral("备份保留数"), v20 } };
}

TableDef propertyCardTable()
{
    return { QStringLiteral("wuyecard"), QStringLiteral("wuyecard"),
        { QStringLiteral("卡号"), QStringLiteral("持卡人姓名"), QStringLiteral("持卡人电话"),
            QStringLiteral("所属部门"), QStringLiteral("注销状态"), QStringLiteral("备注") },
        narrow({ QStringLiteral("有效期至") }) };
}

TableDef issuedCardTable()
{
    return { QStringLiteral("用户发卡"), QStringLiteral("用户发卡"),
        { QStringLiteral("控制器号"), QStringLiteral("卡ID"), QStringLiteral("存储地址"),
            QStringLiteral("用户ID") },
        narrow({ QStringLiteral("备注") }) };
}

TableDef accountTable()
{
    return { QStringLiteral("login"), QStringLiteral("login"),
        { QStringLiteral("用户名"), QStringLiteral("用户密码"), QStringLiteral("用户权限") }, {} };
}

TableDef rememberedLoginTable()
{
    return { QStringLiteral("SaveUser"), QStringLiteral("SaveUser"),
        { QStringLiteral("用户名"), QStringLiteral("密码"), QStringLiteral("用户权限"),
            QStringLiteral("记住标志") },
        {} };
}

// The rides read from record cards: one row a ride, kept once however often its card is read.
// 时间 is "yyyy-MM-dd HH:mm", so that text order is time order and a day or an hour is a
// part of the text; 读取时间 is when the card was read ("yyyy-MM-dd HH:mm:ss").
TableDef rideTable()
{
    TableDef t { QStringLiteral("RideRecord"), QStringLiteral("RideRecord"),
        { QStringLiteral("时间"), QStringLiteral("控制器号"), QStringLiteral("操作"),
            QStringLiteral("用户编号"), QStringLiteral("UID密码"), QStringLiteral("楼层"),
            QStringLiteral("读取时间") },
        {} };
    t.ownTable = true;
    return t;
}

// The elevator each record card was last collected from, by the card's UID, offered again
// the next time that card is read.
TableDef recordCardElevatorTable()
{
    TableDef t { QStringLiteral("RecordCardElevator"), QStringLiteral("RecordCardElevator"),
        { QStringLiteral("UID"), QStringLiteral("控制器号") }, {} };
    t.ownTable = true;
    return t;
}

// The card-write journal: one row for every card the program writes, from before the write
// until its bookkeeping is saved (or the entry is abandoned). image holds the fifteen blocks as a
// read of the written card gives them, one a line; bookkeeping what the bookkeeping needs (JSON).
TableDef cardJournalTable()
{
    TableDef t { QStringLiteral("CardJournal"), QStringLiteral("CardJournal"),
        { QStringLiteral("time"), QStringLiteral("operator"), QStringLiteral("kind"),
            QStringLiteral("target"), QStringLiteral("controller"), QStringLiteral("uid"),
            QStringLiteral("image"), QStringLiteral("state"), QStringLiteral("bookkeeping"),
            QStringLiteral("detail") },
        {} };
    t.ownTable = true;
    return t;
}

} // namespace

const QVector<TableDef>& schemaTables()
{
    // The first six are upgraded in this order; login, SaveUser and the ride history have no
    // upgrade columns.
    static const QVector<TableDef> tables = { issueRecordTable(), elevatorTable(), ownerTable(),
        settingsTable(), propertyCardTable(), issuedCardTable(), accountTable(), rememberedLoginTable(),
        rideTable(), recordCardElevatorTable(), cardJournalTable() };
    return tables;
}

QStringList schemaTableNames()
{
    QStringList names;
    for (const TableDef& t : schemaTables())
        names << t.name;
    return names;
}

const QVector<IndexDef>& schemaIndexes()
{
    static const QVector<IndexDef> indexes = {
        { QStringLiteral("uniq_1"), QStringLiteral("controlinfo"), { QStringLiteral("ControlNo") }, true },
        { QStringLiteral("uniq_2"), QStringLiteral("UserIcinfo"), { QStringLiteral("卡号") }, true },
        { QStringLiteral("uniq_3"), QStringLiteral("wuyecard"), { QStringLiteral("卡号") }, true },
        { QStringLiteral("uniq_4"), QStringLiteral("login"), { QStringLiteral("用户名") }, true },
        { QStringLiteral("uniq_5"), QStringLiteral("用户发卡"),
            { QStringLiteral("控制器号"), QStringLiteral("卡ID") }, true },
        { QStringLiteral("uniq_6"), QStringLiteral("用户发卡"),
            { QStringLiteral("控制器号"), QStringLiteral("存储地址") }, true },
        // A ride read twice (the same card read again, or two cards of one controller) is kept once.
        { QStringLiteral("uniq_ride"), QStringLiteral("RideRecord"),
            { QStringLiteral("控制器号"), QStringLiteral("时间"), QStringLiteral("操作"),
                QStringLiteral("用户编号") },
            true },
        { QStringLiteral("uniq_record_card"), QStringLiteral("RecordCardElevator"), { QStringLiteral("UID") },
            true },
        // The issue list's search by each of its fields.
        { QStringLiteral("idx_1"), QStringLiteral("CardRecord"), { QStringLiteral("卡号") }, false },
        { QStringLiteral("idx_record_date"), QStringLiteral("CardRecord"), { QStringLiteral("缴费日期") },
            false },
        { QStringLiteral("idx_record_name"), QStringLiteral("CardRecord"), { QStringLiteral("姓名") },
            false },
        // The owner list's search by name and address (the number has its unique index), and the
        // owner numbers as numbers: the largest and the lowest free one are found in the index.
        { QStringLiteral("idx_owner_name"), QStringLiteral("UserIcinfo"), { QStringLiteral("姓名") }, false },
        { QStringLiteral("idx_owner_address"), QStringLiteral("UserIcinfo"), { QStringLiteral("住址") },
            false },
        { QStringLiteral("idx_owner_number"), QStringLiteral("UserIcinfo"), { QStringLiteral("卡号") }, false,
            true },
        // The lowest free property card number.
        { QStringLiteral("idx_property_number"), QStringLiteral("wuyecard"), { QStringLiteral("卡号") },
            false, true },
        // The ride list and its statistics over a range of time, and by owner within it; the
        // unique index above serves an elevator's rides.
        { QStringLiteral("idx_ride_time"), QStringLiteral("RideRecord"), { QStringLiteral("时间") }, false },
        { QStringLiteral("idx_ride_number"), QStringLiteral("RideRecord"),
            { QStringLiteral("用户编号"), QStringLiteral("时间") }, false },
        // The open entries of the journal are looked up at every start.
        { QStringLiteral("idx_2"), QStringLiteral("CardJournal"), { QStringLiteral("state") }, false },
    };
    return indexes;
}

QString columnType(const TableDef& table, const QString& column)
{
    // SQLite compares column names without regard to case.
    const auto same
        = [&column](const QString& name) { return name.compare(column, Qt::CaseInsensitive) == 0; };
    for (const QString& c : table.baseColumns) {
        if (!same(c))
            continue;
        if (table.name == QLatin1String("UserIcinfo") && c == QStringLiteral("注销"))
            return QStringLiteral("TEXT DEFAULT '1'"); // new owners are active
        return QStringLiteral("TEXT");
    }
    for (const ColumnDef& c : table.upgradeColumns)
        if (same(c.name))
            return c.type;
    return QString();
}

QString createTableSql(const QString& name, const QStringList& columnDefinitions)
{
    // Every table keeps an integer key so that rows keep their insertion order.
    const QStringList columns = QStringList { Db::Engine::keyColumnDefinition() } + columnDefinitions;
    return QStringLiteral("CREATE TABLE ") + Db::quoted(name) + QStringLiteral(" (")
        + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString createTableSql(const TableDef& table)
{
    QStringList columns;
    for (const QString& c : table.baseColumns)
        columns << Db::quoted(c) + QLatin1Char(' ') + Db::Engine::columnType(columnType(table, c));
    for (const ColumnDef& c : table.upgradeColumns)
        columns << Db::quoted(c.name) + QLatin1Char(' ') + Db::Engine::columnType(c.type);
    return createTableSql(table.name, columns);
}

QString numberExpression(const QString& column, const QString& qualifier)
{
    // CAST reads the leading digits of a text (blanks before them ignored) and gives 0 for a
    // text without any.
    const QString name
        = qualifier.isEmpty() ? Db::quoted(column) : qualifier + QLatin1Char('.') + Db::quoted(column);
    return QStringLiteral("CAST(") + name + QStringLiteral(" AS INTEGER)");
}

QString createIndexSql(const IndexDef& index)
{
    QStringList columns;
    for (const QString& c : index.columns)
        columns << (index.asNumber ? numberExpression(c) : Db::quoted(c));
    const QString kind
        = index.unique ? QStringLiteral("UNIQUE INDEX") : QStringLiteral("INDEX IF NOT EXISTS");
    return QStringLiteral("CREATE ") + kind + QLatin1Char(' ') + Db::quoted(index.name)
        + QStringLiteral(" ON ") + Db::quoted(index.table) + QStringLiteral(" (")
        + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}
