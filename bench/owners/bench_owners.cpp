// The owner list on a register of owners with up to eight elevators each (20,000 unless
// --owners says otherwise; a card carries up to 65,535), against the engine's own command-line
// tool on the same database in the same run: sqlite3 on a file of its own, or psql with
// --database postgresql://..., a database that holds no owners yet and receives them.
// - filling the list (the query to the first screen of rows ready to paint) / the tool reading
//   every row (limit 3; 2 on PostgreSQL);
// - a search by 卡号, by 姓名 and by 住址 / the tool running the same query (limit 2);
// - the lowest free owner number from 1, a walk over every number taken / the tool running the
//   register's statement (limit 2);
// - the property card number proposal with --property cards from 65001 on (500: every number
//   taken) / the tool running the register's statement (limit 2).
// Each figure is the best of several runs of each side. Options: --owners N, --property N,
// --runs N, --database URL.

#include "BestOf.h"
#include "DatabaseTool.h"
#include "SizeOptions.h"
#include "app/OwnerListModel.h"
#include "db/Database.h"
#include "registers/OwnerRegister.h"
#include "registers/PropertyRegister.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

namespace {

// Owners 1..owners, owner n with (n mod 8) + 1 elevators and every column filled.
bool fillRegister(int owners, QString* error)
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
    for (int n = 1; n <= owners; ++n) {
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

// Property cards 65001 on, written directly: the benchmark measures reading.
bool fillPropertyCards(int cards, QString* error)
{
    QSqlQuery q(Db::connection());
    if (q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO wuyecard (\"卡号\", \"持卡人姓名\", \"注销状态\") "
                              "SELECT 65001 + i, '物业' || i, '0' FROM n")
                   .arg(cards - 1)))
        return true;
    *error = q.lastError().text();
    return false;
}

// A database of the benchmark's own, or the one given, which must hold no owners yet.
bool openEmpty(const QString& path, QString* error)
{
    if (Db::open(path, error) && !OwnerRegister::allKeys(nullptr, error).isEmpty())
        *error = QStringLiteral("数据库中已有用户，请给一个没有用户的数据库");
    return error->isEmpty();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption database(QStringLiteral("database"),
        QStringLiteral("a PostgreSQL URL (an SQLite file of its own by default)"), QStringLiteral("URL"));
    parser.addOption(database);
    const SizeOptions sizes(parser,
        { { "owners", 20000, 1, OwnerRegister::kMaxOwnerNumber }, { "property", 500, 1 },
            { "runs", 15, 1 } });
    parser.process(app);
    const int owners = sizes.value("owners");
    const int cards = sizes.value("property");
    const int runs = sizes.value("runs");
    const auto best = [runs](const std::function<bool()>& action, bool* ok) {
        return bestOf(runs, [&] { return secondsOf(action, ok); });
    };

    QTextStream out(stdout);
    QTextStream err(stderr);
    QTemporaryDir dir;
    const QString path
        = parser.isSet(database) ? parser.value(database) : dir.filePath(QStringLiteral("CardDbase.db"));
    const QString tool = toolName(path);
    QString error;
    if (!openEmpty(path, &error) || !fillRegister(owners, &error) || !fillPropertyCards(cards, &error)) {
        err << "无法建立测试数据库：" << error << "\n";
        return 1;
    }

    bool ok = true;
    OwnerListModel model;
    const double fill = best(
        [&] {
            // What the owner tab does: the list and the number proposed next, then the first
            // screen of rows, as the list paints it.
            return model.showAll(&error) && OwnerRegister::numberCandidate(&error) == owners + 1
                && model.ownerCount() == owners && model.number(0) == QLatin1String("1");
        },
        &ok);
    const double toolAll
        = best([&] { return runTool(path, QStringLiteral("select * from \"UserIcinfo\""), owners); }, &ok);

    // The owner in the middle of the register, searched by each field.
    const int middle = owners / 2 + 1;
    const QStringList searched = { QString::number(middle), QStringLiteral("业主%1").arg(middle),
        QStringLiteral("%1栋%2室").arg(middle % 40 + 1).arg(middle % 300 + 101) };
    QVector<double> searchRatios;
    for (int field = OwnerRegister::ByNumber; field <= OwnerRegister::ByAddress; ++field) {
        const QString text = searched.at(field);
        const double search = best(
            [&] {
                model.setKeys(OwnerRegister::searchKeys(OwnerRegister::SearchField(field), text, &error));
                return model.rowCount() >= 1 && model.row(0)[field] == text;
            },
            &ok);
        const QString sql = QStringLiteral("select * from \"UserIcinfo\" where %1 = '%2'")
                                .arg(Db::quoted(OwnerRegister::searchFields().at(field)), text);
        searchRatios << search / best([&] { return runTool(path, sql, 1); }, &ok);
    }

    // From 1 on every number up to the last owner is taken: the walk goes over all of them.
    const int freeOwner = owners < OwnerRegister::kMaxOwnerNumber ? owners + 1 : 0;
    const double nextOwner = best(
        [&] {
            int candidate = 1;
            return OwnerRegister::NextOwnerNumber(candidate, &error) == freeOwner;
        },
        &ok);
    const auto numberSql = [](const QString& table, int first, int last) {
        return inlined(
            { Db::lowestFreeNumberSql(table, QStringLiteral("卡号")), { first, first, first, last } });
    };
    const double toolNextOwner = best(
        [&] {
            return runTool(
                path, numberSql(QStringLiteral("UserIcinfo"), 1, OwnerRegister::kMaxOwnerNumber), 1);
        },
        &ok);
    const int freeCard = cards < 500 ? PropertyRegister::kFirstNumber + cards : 0;
    const double nextCard
        = best([&] { return PropertyRegister::NextPropertyNumber(&error) == freeCard; }, &ok);
    const double toolNextCard = best(
        [&] {
            return runTool(path,
                numberSql(QStringLiteral("wuyecard"), PropertyRegister::kFirstNumber,
                    PropertyRegister::kLastNumber),
                1);
        },
        &ok);
    if (!ok) {
        err << "读取失败（是否已安装 " << tool << "？）" << error << "\n";
        return 1;
    }
    const auto figure = [](double value) { return QString::number(value, 'f', 3); };
    out << "owners: " << owners << "\n";
    out << "property cards: " << cards << "\n";
    const QString fillLimit = Db::isServerLocation(path) ? QStringLiteral("2") : QStringLiteral("3");
    out << "owner list fill / " << tool << " select all (limit " << fillLimit
        << "): " << figure(fill / toolAll) << "\n";
    const char* const fields[] = { "number", "name", "address" };
    for (int field = 0; field < 3; ++field)
        out << "owner search by " << fields[field] << " / " << tool
            << " same query (limit 2): " << figure(searchRatios.at(field)) << "\n";
    out << "lowest free owner number ms: " << QString::number(nextOwner * 1000, 'f', 2) << "\n";
    out << "lowest free owner number / " << tool
        << " same query (limit 2): " << figure(nextOwner / toolNextOwner) << "\n";
    out << "property number proposal ms: " << QString::number(nextCard * 1000, 'f', 2) << "\n";
    out << "property number proposal / " << tool
        << " same query (limit 2): " << figure(nextCard / toolNextCard) << "\n";
    return 0;
}
