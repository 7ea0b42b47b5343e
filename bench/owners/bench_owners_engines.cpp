// The owner list on a register of 20,000 owners (--owners N) with up to eight elevators each,
// against the engine's own command-line tool reading the same rows from the same database in the
// same run (sqlite3 on a file of its own; psql with --database postgresql://..., a database that
// holds no owners yet and receives them):
// - filling the list (the query to the first screen of rows ready to paint) / the tool reading
//   every row;
// - a search by 姓名 / the tool running the same query.
// Each figure is the best of several runs of each side. The limit of both is 3 for SQLite and 2
// for PostgreSQL.

#include "BestOf.h"
#include "app/OwnerListModel.h"
#include "db/Database.h"
#include "registers/OwnerRegister.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

namespace {

int ownerCount = 20000; // --owners
constexpr int kRuns = 15;
const QString kSearchedName = QStringLiteral("业主12345");

// Owners 1..ownerCount, owner n with (n mod 8) + 1 elevators and every column filled.
bool fillRegister(QString* error)
{
    QSqlDatabase db = Db::connection();
    db.transaction();
    QStringList columns = { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("住址"),
        QStringLiteral("电话"), QStringLiteral("有效次数"), QStringLiteral("有效日期"),
        QStringLiteral("限制类型"), QStringLiteral("星期限制"), QStringLiteral("起始时间"),
        QStringLiteral("截止时间"), QStringLiteral("时段标志"), QStringLiteral("创建日期"),
        QStringLiteral("创建时间"), QStringLiteral("备注信息") };
    for (int s = 1; s <= 8; ++s)
        for (const char* stem : { "kzqname", "kzqno", "lc", "门牌号", "顶层楼层", "地下楼层" })
            columns << QString::fromUtf8(stem) + QString::number(s);
    QStringList names, marks;
    for (const QString& c : columns) {
        names << Db::quoted(c);
        marks << QStringLiteral("?");
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO \"UserIcinfo\" (") + names.join(QLatin1Char(','))
        + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
    const QString floors = QStringLiteral("0101010111111111") + QString(48, QLatin1Char('0'));
    for (int n = 1; n <= ownerCount; ++n) {
        const bool window = n % 3 == 0;
        q.addBindValue(QString::number(n));
        q.addBindValue(QStringLiteral("业主%1").arg(n));
        q.addBindValue(QStringLiteral("%1栋%2室").arg(n % 40 + 1).arg(n % 300 + 101));
        q.addBindValue(QStringLiteral("138%1").arg(n, 8, 10, QLatin1Char('0')));
        q.addBindValue(n % 2 ? QStringLiteral("100") : QString());
        q.addBindValue(n % 5 ? QStringLiteral("2030-12-31") : QString());
        q.addBindValue(QStringLiteral("11"));
        q.addBindValue(window ? QStringLiteral("1111100") : QStringLiteral("0000000"));
        q.addBindValue(QStringLiteral("07:00:00"));
        q.addBindValue(QStringLiteral("22:00:00"));
        q.addBindValue(window ? QStringLiteral("1") : QStringLiteral("0"));
        q.addBindValue(QStringLiteral("2026-12-12"));
        q.addBindValue(QStringLiteral("09:30:00"));
        q.addBindValue(QStringLiteral("备注"));
        for (int s = 1; s <= 8; ++s) {
            const bool used = s <= n % 8 + 1;
            q.addBindValue(used ? QStringLiteral("%1号梯").arg(s) : QString());
            q.addBindValue(used ? QString::number(s) : QString());
            q.addBindValue(used ? floors : QString());
            q.addBindValue(used ? QString::number(n % 3000) : QString());
            q.addBindValue(QStringLiteral("30"));
            q.addBindValue(QStringLiteral("2"));
        }
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
    }
    return db.commit();
}

// The best wall time of runs of the action, in seconds.
double best(const std::function<bool()>& action, bool* ok)
{
    return bestOf(kRuns, [&] { return secondsOf(action, ok); });
}

// The engine's tool (sqlite3 or psql) runs the statement on the database; its output is read whole.
bool runTool(const QString& database, const QString& sql, int expectedLines)
{
    QProcess p;
    if (Db::isServerLocation(database))
        p.start(QStringLiteral("psql"),
            { QStringLiteral("-X"), QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-d"),
                database, QStringLiteral("-c"), sql });
    else
        p.start(QStringLiteral("sqlite3"), { database, sql });
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return false;
    return p.readAllStandardOutput().count('\n') >= expectedLines;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    const QCommandLineOption database(QStringLiteral("database"),
        QStringLiteral("a PostgreSQL URL (an SQLite file of its own by default)"), QStringLiteral("URL"));
    const QCommandLineOption owners(QStringLiteral("owners"), QStringLiteral("owners in the register"),
        QStringLiteral("N"), QStringLiteral("20000"));
    parser.addOptions({ database, owners });
    parser.process(app);
    ownerCount = parser.value(owners).toInt();
    QTemporaryDir dir;
    const QString path
        = parser.isSet(database) ? parser.value(database) : dir.filePath(QStringLiteral("CardDbase.db"));
    QString error;
    if (Db::open(path, &error) && !OwnerRegister::allKeys(nullptr, &error).isEmpty())
        error = QStringLiteral("数据库中已有用户，请给一个没有用户的数据库");
    if (!error.isEmpty() || !fillRegister(&error)) {
        err << "无法建立测试数据库：" << error << "\n";
        return 1;
    }

    bool ok = true;
    OwnerListModel model;
    const double fill = best(
        [&] {
            int candidate = 1;
            model.setKeys(OwnerRegister::allKeys(&candidate, &error));
            // The first screen of rows, as the list paints it.
            return model.rowCount() == ownerCount && candidate == ownerCount + 1
                && model.number(0) == QLatin1String("1");
        },
        &ok);
    const double toolAll = best(
        [&] { return runTool(path, QStringLiteral("select * from \"UserIcinfo\""), ownerCount); }, &ok);
    const double search = best(
        [&] {
            model.setKeys(OwnerRegister::searchKeys(OwnerRegister::ByName, kSearchedName, &error));
            return model.rowCount() == 1 && model.row(0)[OwnerRegister::NameColumn] == kSearchedName;
        },
        &ok);
    const double toolSearch = best(
        [&] {
            return runTool(path,
                QStringLiteral("select * from \"UserIcinfo\" where \"姓名\" = '%1'").arg(kSearchedName), 1);
        },
        &ok);
    if (!ok) {
        err << "读取失败（是否已安装 sqlite3 和 psql？）" << error << "\n";
        return 1;
    }
    const QString tool = Db::isServerLocation(path) ? QStringLiteral("psql") : QStringLiteral("sqlite3");
    out << "owners: " << ownerCount << "\n";
    out << "owner list fill / " << tool << " select all: " << QString::number(fill / toolAll, 'f', 3) << "\n";
    out << "owner search by name / " << tool
        << " same query: " << QString::number(search / toolSearch, 'f', 3) << "\n";
    return 0;
}
