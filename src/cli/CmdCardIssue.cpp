#include "cli/Commands.h"

#include "registers/OwnerCardIssue.h"
#include "registers/OwnerRegister.h"

int runCardIssueOwner(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addDatabaseOption(parser);
    parser.addOption(QCommandLineOption(QStringLiteral("yes"), QStringLiteral("已注销的用户也发卡")));
    parser.addOption(QCommandLineOption(QStringLiteral("key-change"), QStringLiteral("自动修改IC卡密码")));
    addPortOption(parser);
    if (!parseArgs(parser, args, io))
        return 2;
    const QStringList words = parser.positionalArguments();
    if (words.size() != 1) {
        io.err << "用法: liftcard-cli card issue owner NUM [--yes] [--key-change] [--port NAME] [--database "
                  "PATH]\n";
        return 2;
    }
    if (!openExistingDatabase(databasePath(parser), io))
        return 1;
    Owner owner;
    QString error;
    if (!OwnerRegister::LoadOwner(OwnerRegister::numberFromText(words.at(0)), owner, &error)) {
        io.err << (error.isEmpty() ? QStringLiteral("没有编号为 %1 的用户").arg(words.at(0)) : error) << "\n";
        return 1;
    }
    bool changeKeys = false;
    if (!keyChangeWanted(parser.isSet(QStringLiteral("key-change")), io, &changeKeys))
        return 1;
    const bool yes = parser.isSet(QStringLiteral("yes"));
    bool asked = false;
    const CardRoadOutcome outcome = MakeOwnerCard(
        owner, QStringLiteral("liftcard-cli"), changeKeys,
        [&] {
            asked = true;
            return yes;
        },
        {}, portOption(parser));
    if (asked && !yes) {
        io.err << "此信息已注销，是否继续发卡?（未发卡；加 --yes 继续发卡）\n";
        return 1;
    }
    return finishCardCommand(outcome, io);
}
