#include "cli/Commands.h"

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

} // namespace

// db init|upgrade|info [--database PATH]: only init creates a file.
int runDb(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addDatabaseOption(parser);
    const bool parsed = parseArgs(parser, args, io);
    const QStringList words = parser.positionalArguments();
    const QString action = words.value(0);
    if (!parsed || words.size() != 1
        || (action != QLatin1String("init") && action != QLatin1String("upgrade")
            && action != QLatin1String("info"))) {
        io.err << "用法: liftcard-cli db init|upgrade|info [--database PATH]\n";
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
    return upgrade(io);
}
