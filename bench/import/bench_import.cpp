// Owners imported from a workbook against the sqlite3 command-line tool inserting the same rows
// from a prepared SQL file in one transaction, each into the same empty database in the same run:
// reading the .xlsx, mapping its columns, the dry run with the owner register's checks and the
// import / sqlite3 reading and running the SQL file. The limit is 3. Each side is the best of
// several runs. Sizes: --owners N (10000), --elevators N (4), --runs N (3).

#include "BestOf.h"
#include "SizeOptions.h"
#include "db/Database.h"
#include "registers/ElevatorRegister.h"
#include "registers/ListExport.h"
#include "registers/OwnerImport.h"
#include "registers/OwnerSheet.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr double kLimit = 3;

// The elevators every database of the run starts with: 30 floors and 2 basements each.
bool addElevators(int count, QString* error)
{
    for (int n = 1; n <= count; ++n) {
        Elevator e = ElevatorRegister::newElevator(error);
        e.number = n;
        e.name = QStringLiteral("%1号楼").arg(n);
        e.topFloor = 30;
        e.basements = 2;
        if (!ElevatorRegister::addElevator(e, error))
            return false;
    }
    return true;
}

// The sheet of an office: every owner with a name, an address, a phone and one elevator, most
// with a date and a count, some with a second elevator, a time window or no number yet.
QVector<QStringList> sheetRows(int owners, int elevators)
{
    QVector<QStringList> rows;
    rows.reserve(owners);
    const QStringList heads = OwnerSheet::heads(2);
    for (int n = 1; n <= owners; ++n) {
        QStringList row(heads.size());
        const auto set = [&](const char* head, const QString& value) {
            row[heads.indexOf(QString::fromUtf8(head))] = value;
        };
        set("卡号", n % 10 == 0 ? QString() : QString::number(n));
        set("姓名", QStringLiteral("业主%1").arg(n));
        set("住址",
            QStringLiteral("%1栋%2单元%3室").arg(n % elevators + 1).arg(n % 4 + 1).arg(n % 3000 + 101));
        set("电话", QStringLiteral("138%1").arg(n, 8, 10, QLatin1Char('0')));
        set("有效日期", n % 5 ? QStringLiteral("2030-12-31") : QString());
        set("有效次数", n % 2 ? QStringLiteral("100") : QString());
        if (n % 7 == 0) {
            set("星期", QStringLiteral("一 二 三 四 五"));
            set("起始时间", QStringLiteral("07:00:00"));
            set("截止时间", QStringLiteral("22:00:00"));
        }
        set("备注", n % 3 ? QString() : QStringLiteral("业委会登记"));
        set("电梯1", QString::number(n % elevators + 1));
        set("楼层1", QStringLiteral("1 %1 -1").arg(n % 30 + 1));
        set("门牌号1", QString::number(n % 3000 + 101));
        if (n % 4 == 0) {
            set("电梯2", QString::number((n + 1) % elevators + 1));
            set("楼层2", QStringLiteral("1 2"));
        }
        rows << row;
    }
    return rows;
}

QString sqlText(const QVariant& value)
{
    return QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''"))
        + QLatin1Char('\'');
}

// The owner rows the import wrote, as the SQL file sqlite3 runs: one INSERT a row, one transaction.
bool writeSqlFile(const QString& path, QString* error)
{
    QFile file(path);
    QSqlQuery q(Db::connection());
    q.setForwardOnly(true);
    if (!file.open(QIODevice::WriteOnly)
        || !q.exec(QStringLiteral("SELECT * FROM \"UserIcinfo\" ORDER BY rid"))) {
        *error = QStringLiteral("无法写入SQL文件");
        return false;
    }
    QTextStream out(&file);
    out << "BEGIN;\n";
    while (q.next()) {
        const QSqlRecord r = q.record();
        QStringList names, values;
        for (int c = 0; c < r.count(); ++c) {
            if (r.fieldName(c) == QLatin1String("rid") || r.isNull(c))
                continue;
            names << Db::quoted(r.fieldName(c));
            values << sqlText(r.value(c));
        }
        out << "INSERT INTO \"UserIcinfo\" (" << names.join(QLatin1Char(',')) << ") VALUES ("
            << values.join(QLatin1Char(',')) << ");\n";
    }
    out << "COMMIT;\n";
    return true;
}

// A fresh copy of the empty database for one run.
bool freshCopy(const QString& empty, const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".owner-columns.json"));
    return QFile::copy(empty, path);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const SizeOptions sizes(parser, { { "owners", 10000, 1 }, { "elevators", 4, 2 }, { "runs", 3, 1 } });
    parser.process(app);
    const int owners = sizes.value("owners");
    const int elevators = sizes.value("elevators");
    const int runs = sizes.value("runs");

    QTextStream out(stdout);
    QTextStream err(stderr);
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.db"));
    const QString target = dir.filePath(QStringLiteral("CardDbase.db"));
    const QString workbook = dir.filePath(QStringLiteral("业主.xlsx"));
    const QString sql = dir.filePath(QStringLiteral("owners.sql"));
    QString error;
    if (!Db::open(empty, &error) || !addElevators(elevators, &error)
        || !ListExport::writeXlsx(workbook, OwnerSheet::heads(2), sheetRows(owners, elevators), &error)) {
        err << "无法准备测试数据：" << error << "\n";
        return 1;
    }
    Db::close();

    bool ok = true;
    const double import = bestOf(runs, [&] {
        if (!freshCopy(empty, target) || !Db::open(target, &error))
            ok = false;
        const double seconds = secondsOf(
            [&] {
                OwnerImport::Source source;
                return OwnerImport::open(workbook, QString(), &source, &error)
                    && OwnerImport::import(source, nullptr, &error);
            },
            &ok);
        if (ok && !QFile::exists(sql))
            ok = writeSqlFile(sql, &error);
        Db::close();
        return seconds;
    });
    if (!ok) {
        err << "导入失败：" << error << "\n";
        return 1;
    }
    const double sqlite = bestOf(runs, [&] {
        ok = freshCopy(empty, target) && ok;
        return secondsOf(
            [&] {
                QProcess p;
                p.start(QStringLiteral("sqlite3"), { target, QStringLiteral(".read ") + sql });
                return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit
                    && p.exitCode() == 0 && p.readAllStandardError().isEmpty();
            },
            &ok);
    });
    if (!ok) {
        err << "sqlite3 执行失败（是否已安装 sqlite3？）\n";
        return 1;
    }
    const double ratio = import / sqlite;
    out << "owners: " << owners << "\n";
    out << "import from xlsx ms: " << QString::number(import * 1000, 'f', 1) << "\n";
    out << "sqlite3 from SQL file ms: " << QString::number(sqlite * 1000, 'f', 1) << "\n";
    out << "import from xlsx / sqlite3 same rows (limit 3): " << QString::number(ratio, 'f', 3)
        << (ratio <= kLimit ? " (met)" : " (exceeded)") << "\n";
    return 0;
}
