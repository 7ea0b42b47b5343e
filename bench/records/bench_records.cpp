// The issue records at 100,000 (--records N; the register grows to a million and beyond),
// against the sqlite3 command-line tool on the same file in the same run:
// - the list's first screen (the records counted as far as the list shows them and the first
//   page read), all records and a search by 用户卡号, 缴费日期 and 持卡人姓名 / sqlite3 running
//   the same statements (limit 2);
// - the export of every record to a workbook, in a child process of its own: its wall time /
//   sqlite3 writing the same rows as tab-separated text (limit 4), and its peak resident memory
//   in MB (limit 150).
// Each figure is the best of several runs of each side (--runs N, --export-runs N).

#include "BestOf.h"
#include "DatabaseTool.h"
#include "SizeOptions.h"
#include "app/IssueRecordModel.h"
#include "db/Database.h"
#include "registers/IssueRecords.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int kScreenRows = 40; // the rows a list shows at once

// records records over 28 days, record i for owner i + 1, written directly: the benchmark
// measures reading.
bool fillRecords(int records, QString* error)
{
    QSqlQuery q(Db::connection());
    if (q.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO \"CardRecord\" (\"缴费日期\", \"缴费时间\", \"卡号\", \"姓名\", \"住址\", \"注销\", "
            "\"次数限制\", \"日期限制\", \"创建时间\", \"操作员\") "
            "SELECT printf('2026-12-%02d', i % 28 + 1), printf('09:%02d:%02d', i / 60 % 60, i % 60), i + 1, "
            "'业主' || i, (i % 40 + 1) || '栋' || (i % 300 + 101) || '室', '1', '无限制', '2030-12-31', "
            "'2026-12-01 08:00:00', '管理员' FROM n")
                   .arg(records - 1)))
        return true;
    *error = q.lastError().text();
    return false;
}

// The peak resident memory of this process in MB.
double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// The child: exports every record of the database to the workbook; prints the milliseconds it
// took and the peak resident memory in MB.
int exportOnce(const QString& database, const QString& file)
{
    if (!Db::open(database))
        return 1;
    QElapsedTimer timer;
    timer.start();
    QString message, error;
    if (IssueRecords::exportList(IssueRecordQuery(), false, file, &message, &error)
        != IssueRecords::ExportResult::Written) {
        QTextStream(stderr) << error << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << timer.elapsed() << ' ' << peakMb() << Qt::endl;
    return 0;
}

bool measureExport(const QString& database, const QString& file, double* seconds, double* mb)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(
        QCoreApplication::applicationFilePath(), { QStringLiteral("--export-child"), database, file });
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return false;
    const QStringList parts
        = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    *seconds = parts.value(0).toDouble() / 1000;
    *mb = parts.value(1).toDouble();
    return true;
}

// sqlite3 writes the rows of the statement as tab-separated text to file.
bool sqliteTsv(const QString& database, const QString& sql, const QString& file)
{
    QProcess p;
    p.setStandardOutputFile(file);
    p.start(QStringLiteral("sqlite3"), { QStringLiteral("-tabs"), database, sql });
    return p.waitForFinished(-1) && p.exitCode() == 0 && QFile(file).size() > 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && QByteArray(argv[1]) == "--export-child") {
        QCoreApplication app(argc, argv);
        return exportOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const SizeOptions sizes(parser, { { "records", 100000, 1 }, { "runs", 7, 1 }, { "export-runs", 2, 1 } });
    parser.process(app);
    const int records = sizes.value("records");
    const int runs = sizes.value("runs");
    const int exportRuns = sizes.value("export-runs");
    const auto best = [runs](const std::function<bool()>& action, bool* ok) {
        return bestOf(runs, [&] { return secondsOf(action, ok); });
    };

    QTextStream out(stdout);
    QTextStream err(stderr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CardDbase.db"));
    QString error;
    if (!Db::open(path, &error) || !fillRecords(records, &error)) {
        err << "无法建立测试数据库：" << error << "\n";
        return 1;
    }

    // Every record, then the record in the middle searched by each field.
    const int middle = records / 2;
    QVector<QPair<QString, IssueRecordQuery>> lists { { QStringLiteral("all records"), IssueRecordQuery() } };
    const QStringList names = { QStringLiteral("number"), QStringLiteral("date"), QStringLiteral("name") };
    const QStringList texts = { QString::number(middle + 1),
        QStringLiteral("2026-12-%1").arg(middle % 28 + 1, 2, 10, QLatin1Char('0')),
        QStringLiteral("业主%1").arg(middle) };
    for (int field = IssueRecords::ByNumber; field <= IssueRecords::ByName; ++field) {
        IssueRecordQuery query;
        IssueRecords::searchQuery(IssueRecords::SearchField(field), texts.at(field), &query);
        lists.append({ QStringLiteral("search by ") + names.at(field), query });
    }
    bool ok = true;
    IssueRecordModel model;
    for (const auto& [name, query] : lists) {
        const double list = best(
            [&] {
                // The records counted and the first screen read, as the list paints it.
                bool shown = model.show(query, &error) && model.rowCount() > 0;
                for (int row = 0; shown && row < std::min(kScreenRows, model.rowCount()); ++row)
                    shown = !model.index(row, IssueRecordModel::NumberColumn).data().toString().isEmpty();
                return shown;
            },
            &ok);
        // What the list ran: the count as far as it shows, then the first page.
        const QString sql = inlined(IssueRecords::countStatement(query, 513)) + QStringLiteral(";\n")
            + inlined(IssueRecords::pageStatement(query, 0, 256)) + QLatin1Char(';');
        const double sqlite = best([&] { return runTool(path, sql, 2); }, &ok);
        out << "issue list, " << name << ", first screen / sqlite3 same statements (limit 2): "
            << QString::number(list / sqlite, 'f', 3) << "\n";
    }
    Db::close();

    double exportSeconds = 1e12, exportMb = 0, tsvSeconds = 1e12;
    const QString workbook = dir.filePath(QStringLiteral("records.xlsx"));
    const QString tsv = dir.filePath(QStringLiteral("records.tsv"));
    const QString allRows = inlined(IssueRecords::pageStatement(IssueRecordQuery(), 0, -1));
    for (int run = 0; run < exportRuns && ok; ++run) {
        double seconds = 0, mb = 0;
        ok = measureExport(path, workbook, &seconds, &mb);
        exportSeconds = std::min(exportSeconds, seconds);
        exportMb = std::max(exportMb, mb);
        tsvSeconds = std::min(tsvSeconds, secondsOf([&] { return sqliteTsv(path, allRows, tsv); }, &ok));
    }
    if (!ok) {
        err << "读取失败（是否已安装 sqlite3？）" << error << "\n";
        return 1;
    }
    out << "records: " << records << "\n";
    out << "export to a workbook s: " << QString::number(exportSeconds, 'f', 2) << "\n";
    out << "sqlite3 writing the rows as tab-separated text s: " << QString::number(tsvSeconds, 'f', 2)
        << "\n";
    out << "export to a workbook / sqlite3 tab-separated text (limit 4): "
        << QString::number(exportSeconds / tsvSeconds, 'f', 3) << "\n";
    out << "peak resident MB of the export (limit 150): " << QString::number(exportMb, 'f', 1) << "\n";
    return 0;
}
