#include "cli/Commands.h"

#include "db/Backup.h"
#include "db/Copy.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "registers/ElevatorRegister.h"

namespace {

// Runs the check of the file and of every table and column; prints the upgrade statements run
// and every repair, and each fault that could not be mended (or the damage) on stderr.
int upgrade(CliStreams& io)
{
    const Db::SchemaReport report = Db::checkSchema();
    for (const QString& s : report.executed)
        io.out << s << "\n";
    for (const QString& s : report.mended)
        io.out << s << "\n";
    if (!report.ok()) {
        for (const QString& s : report.failures)
            io.err << s << "\n";
        if (!report.damaged) // a damaged file is left alone
            io.err << "数据库未能完全修复\n";
        return 1;
    }
    // Elevators an older file holds twice are only reported: which one to renumber or rename is
    // the operator's choice.
    QString error;
    for (const QString& s : ElevatorRegister::duplicates(&error))
        io.out << "注意：" << s << "\n";
    if (!error.isEmpty()) {
        io.err << error << "\n";
        return 1;
    }
    io.out << "数据库已是最新（执行了 " << report.executed.size() << " 条升级语句）\n";
    return 0;
}

// The columns of every table, then the settings row; a database error ends it with status 1.
int printInfo(CliStreams& io)
{
    for (const QString& t : Db::tableNames())
        io.out << t << ": " << Db::columnNames(t).join(QStringLiteral(", ")) << "\n";
    QList<QPair<QString, QString>> row;
    QString error;
    if (!Settings::configRow(&row, &error)) {
        io.err << error << "\n";
        return 1;
    }
    if (row.isEmpty()) {
        io.out << "\nconfig: 无记录\n";
        return 0;
    }
    io.out << "\nconfig:\n";
    for (const auto& [column, value] : row)
        io.out << "  " << column << " = " << value << "\n";
    return 0;
}

const char kUsage[] = "用法: liftcard-cli db init|upgrade|info [--database PATH]\n"
                      "       liftcard-cli db backup [--output FILE] [--database PATH]\n"
                      "       liftcard-cli db restore FILE [--yes] [--database PATH]\n"
                      "       liftcard-cli db copy --from SRC --to DST [--replace]\n";

// Copies a community's database; prints each table's rows and digest, checked on both sides.
int copy(const QString& from, const QString& to, bool replace, CliStreams& io)
{
    QVector<Db::CopiedTable> copied;
    QString error;
    if (!Db::copyDatabase(from, to, replace, &copied, &error)) {
        io.err << error << "\n未复制数据库\n";
        return 1;
    }
    qint64 rows = 0;
    for (const Db::CopiedTable& t : copied) {
        io.out << t.name << "\t" << t.rows << " 行\t" << t.digest << "\n";
        rows += t.rows;
    }
    io.out << "已复制 " << copied.size() << " 张表，共 " << rows << " 行，行数与摘要两边一致\n";
    return 0;
}

int backup(const QString& output, CliStreams& io)
{
    QString path, error;
    if (!Db::backup(output, &path, &error)) {
        io.err << error << "\n";
        return 1;
    }
    io.out << "数据库已备份到 " << path << "\n";
    return 0;
}

// The file is checked before the question, so that a file that would be refused says so
// whether or not --yes is given.
int restore(const QString& source, bool yes, CliStreams& io)
{
    QString error;
    if (!Db::checkRestoreFile(source, &error)) {
        io.err << error << "\n未恢复数据库\n";
        return 1;
    }
    if (!yes) {
        io.err << "将用 " << source << " 替换当前数据库 " << Db::filePath()
               << "（替换前先备份当前数据库）。\n（确认请加 --yes）\n";
        return 1;
    }
    Db::RestoreOutcome outcome;
    if (!Db::restore(source, &outcome, &error)) {
        io.err << error << "\n";
        if (!outcome.backupPath.isEmpty())
            io.err << "当前数据库未改动；恢复前的备份：" << outcome.backupPath << "\n";
        return 1;
    }
    io.out << "恢复前的数据库已备份到 " << outcome.backupPath << "\n";
    for (const QString& s : outcome.upgraded)
        io.out << s << "\n";
    io.out << "数据库已从 " << source << " 恢复\n";
    return 0;
}

} // namespace

// db init|upgrade|info|backup|restore [--database PATH]: only init creates a file.
int runDb(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addDatabaseOption(parser);
    parser.addOption(
        QCommandLineOption(QStringLiteral("output"), QStringLiteral("备份文件"), QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(QStringLiteral("yes"), QStringLiteral("确认替换当前数据库")));
    parser.addOption(
        QCommandLineOption(QStringLiteral("from"), QStringLiteral("复制的源数据库"), QStringLiteral("SRC")));
    parser.addOption(
        QCommandLineOption(QStringLiteral("to"), QStringLiteral("复制的目标数据库"), QStringLiteral("DST")));
    parser.addOption(
        QCommandLineOption(QStringLiteral("replace"), QStringLiteral("清空并替换有数据的目标数据库")));
    const bool parsed = parseArgs(parser, args, io);
    const QStringList words = parser.positionalArguments();
    const QString action = words.value(0);
    const bool restoring = action == QLatin1String("restore");
    const bool copying = action == QLatin1String("copy");
    const bool copyOptions = parser.isSet(QStringLiteral("from")) || parser.isSet(QStringLiteral("to"))
        || parser.isSet(QStringLiteral("replace"));
    if (parsed && copying && words.size() == 1 && parser.isSet(QStringLiteral("from"))
        && parser.isSet(QStringLiteral("to")) && !parser.isSet(QStringLiteral("database")))
        return copy(parser.value(QStringLiteral("from")), parser.value(QStringLiteral("to")),
            parser.isSet(QStringLiteral("replace")), io);
    const QStringList plain { QStringLiteral("init"), QStringLiteral("upgrade"), QStringLiteral("info"),
        QStringLiteral("backup") };
    if (!parsed || words.size() != (restoring ? 2 : 1) || (!restoring && !plain.contains(action))
        || (parser.isSet(QStringLiteral("output")) && action != QLatin1String("backup"))
        || (parser.isSet(QStringLiteral("yes")) && !restoring) || copyOptions) {
        io.err << kUsage;
        return 2;
    }
    const QString path = databasePath(parser);
    if (action == QLatin1String("init")) {
        QString error;
        if (!Db::open(path, &error)) {
            io.err << error << "\n";
            return 1;
        }
    } else if (!openExistingDatabase(path, io)) {
        return 1;
    }
    if (action == QLatin1String("info"))
        return printInfo(io);
    if (action == QLatin1String("backup"))
        return backup(parser.value(QStringLiteral("output")), io);
    if (restoring)
        return restore(words.at(1), parser.isSet(QStringLiteral("yes")), io);
    return upgrade(io);
}
