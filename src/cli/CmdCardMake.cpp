// card make KIND [--input FILE] [--port NAME] [--key-change] [--yes] [--database PATH]: a
// setting card made of the same input as card image, on the card road over the stored
// settings, with the window's messages and the settings it carries saved once it was written.
// --yes answers the question a card asks first (the data wipe).

#include "cli/CardKinds.h"

namespace {

void printUsage(QTextStream& s)
{
    s << "用法: liftcard-cli card make KIND [--input FILE] [--port NAME] [--key-change] [--yes] [--database "
         "PATH]\n"
         "  KIND: "
      << cardKindList(true) << "\n";
}

} // namespace

int runCardMake(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addDatabaseOption(parser);
    parser.addOption(
        QCommandLineOption(QStringLiteral("input"), QStringLiteral("输入文件"), QStringLiteral("FILE")));
    addPortOption(parser);
    parser.addOption(QCommandLineOption(QStringLiteral("key-change"), QStringLiteral("自动修改IC卡密码")));
    parser.addOption(QCommandLineOption(QStringLiteral("yes"), QStringLiteral("回答“是”")));
    if (!parseArgs(parser, args, io)) {
        printUsage(io.err);
        return 2;
    }
    const QStringList words = parser.positionalArguments();
    const CardKind* kind = words.size() == 1 ? findCardKind(words.at(0)) : nullptr;
    if (!kind || !kind->settingCard) {
        if (words.size() == 1)
            io.err << "不能用card make制作的卡类型: " << words.at(0) << "\n";
        printUsage(io.err);
        return 2;
    }

    QJsonObject input;
    if (!readInputObject(parser.value(QStringLiteral("input")), io, input))
        return 1;
    const SettingCard card = kind->card(input);
    // The window's question is answered by --yes; without it nothing is done.
    if (!card.question.isEmpty() && !parser.isSet(QStringLiteral("yes"))) {
        io.err << card.question << "\n（确认请加 --yes）\n";
        return 1;
    }
    if (!openExistingDatabase(databasePath(parser), io))
        return 1;
    bool changeKeys = false;
    if (!keyChangeWanted(parser.isSet(QStringLiteral("key-change")), io, &changeKeys))
        return 1;

    return finishCardCommand(makeSettingCard(card, changeKeys, {}, portOption(parser)), io);
}
