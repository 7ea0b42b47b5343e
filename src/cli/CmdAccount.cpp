/*
 * Creates a login account. The name comes from the command line, the password from the first line
 * of stdin, and the role from exactly one of --admin or --operator. The result of Accounts::create
 * picks the message and the exit code.
 */
#include "cli/Commands.h"

#include "db/Accounts.h"
#include "db/Database.h"

// account add NAME --admin|--operator [--database PATH]: the password is read from stdin.
int runAccount(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addDatabaseOption(parser);
    parser.addOption(QCommandLineOption(QStringLiteral("admin")));
    parser.addOption(QCommandLineOption(QStringLiteral("operator")));
    const bool parsed = parseArgs(parser, args, io);
    const QStringList words = parser.positionalArguments();
    const bool admin = parser.isSet(QStringLiteral("admin"));
    // Both role options, or neither, give the usage and exit 2, as do a failed parse and a wrong
    // word count.
    if (!parsed || words.size() != 2 || words.at(0) != QLatin1String("add")
        || admin == parser.isSet(QStringLiteral("operator"))) {
        io.err << "用法: liftcard-cli account add NAME --admin|--operator [--database "
                  "PATH]（密码从标准输入读取）\n";
        return 2;
    }
    const QString name = words.at(1);
    // Only the first line of stdin is taken, and it is read before the database is opened.
    const QString password = io.in.readLine();
    if (!openExistingDatabase(databasePath(parser), io))
        return 1;
    QString error;
    // The role is passed as the text "1" for --admin and "0" for --operator.
    switch (Accounts::create(name, password, admin ? QStringLiteral("1") : QStringLiteral("0"), &error)) {
    case Accounts::CreateResult::Created:
        io.out << "新用户创建成功!\n";
        return 0;
    case Accounts::CreateResult::Exists:
        io.err << "输入的用户名已存在，请更改!\n";
        return 1;
    // Refused and Error both print the error text that Accounts::create wrote.
    case Accounts::CreateResult::Refused:
    case Accounts::CreateResult::Error:
        break;
    }
    io.err << error << "\n";
    return 1;
}
