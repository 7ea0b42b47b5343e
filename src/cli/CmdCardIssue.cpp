#include "cli/Commands.h"

#include "registers/CardQueue.h"
#include "registers/OwnerCardIssue.h"
#include "registers/OwnerRegister.h"

#include <QEventLoop>

#include <memory>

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
    if (!OwnerRegister::findOwner(OwnerRegister::numberFromText(words.at(0)), owner, &error)) {
        io.err << error << "\n";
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

namespace {

// The owners a queue run takes: the numbers given, or every active owner without a card.
// Returns the exit status of a failure (2 for the usage, 1 for the database), 0 otherwise.
int queueOwners(const QCommandLineParser& parser, CliStreams& io, QVector<int>& numbers)
{
    const bool allWithout = parser.isSet(QStringLiteral("all-without-card"));
    const QStringList words = parser.positionalArguments();
    if (allWithout == !words.isEmpty()) {
        io.err
            << "用法: liftcard-cli card issue owners NUM... | --all-without-card [--yes|--no] [--key-change] "
               "[--port NAME] [--database PATH]\n";
        return 2;
    }
    numbers.clear();
    for (const QString& word : words) // the queue refuses a word that is no number at its turn
        numbers << OwnerRegister::numberFromText(word);
    if (!allWithout)
        return 0;
    QString error;
    numbers = OwnerRegister::numbersWithoutCard(&error);
    if (!error.isEmpty()) {
        io.err << error << "\n";
        return 1;
    }
    return 0;
}

// One line per owner as it is done: a written card on standard output, a failure on standard
// error; what to do next (lay a card, lift it) on standard error as it changes.
void reportQueue(CardQueue& queue, CliStreams& io)
{
    QObject::connect(&queue, &CardQueue::ownerDone, &queue, [&queue, &io](int index) {
        const CardQueueItem& item = queue.items().at(index);
        const QString owner = queue.ownerText(index);
        if (item.result == CardQueueItem::Result::Written)
            io.out << owner << "\t" << CardQueue::resultText(item.result) << "\t" << item.uid << Qt::endl;
        else
            io.err << owner << "\t" << CardQueue::resultText(item.result) << "\t" << item.cause << Qt::endl;
    });
    QObject::connect(
        &queue, &CardQueue::attemptFailed, &queue, [&queue, &io](int index, const QString& cause) {
            io.err << "用户 " << queue.items().at(index).number << " 写卡失败：" << cause
                   << "（放上卡片再试一次）" << Qt::endl;
        });
    auto shown = std::make_shared<QString>();
    QObject::connect(&queue, &CardQueue::statusChanged, &queue, [&queue, &io, shown] {
        if (queue.instruction() == *shown || queue.state() == CardQueue::State::Finished)
            return;
        *shown = queue.instruction();
        io.err << *shown << Qt::endl;
    });
}

} // namespace

int runCardIssueOwners(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addDatabaseOption(parser);
    parser.addOption(
        QCommandLineOption(QStringLiteral("all-without-card"), QStringLiteral("所有未发卡的用户")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("yes"), QStringLiteral("改写本小区其他用户的卡；已注销的用户也发卡")));
    parser.addOption(QCommandLineOption(QStringLiteral("no"), QStringLiteral("不改写其他用户的卡")));
    parser.addOption(QCommandLineOption(QStringLiteral("key-change"), QStringLiteral("自动修改IC卡密码")));
    addPortOption(parser);
    if (!parseArgs(parser, args, io))
        return 2;
    const bool yes = parser.isSet(QStringLiteral("yes"));
    if (yes && parser.isSet(QStringLiteral("no"))) {
        io.err << "--yes 与 --no 不能同时使用\n";
        return 2;
    }
    if (!openExistingDatabase(databasePath(parser), io))
        return 1;
    QVector<int> numbers;
    if (const int status = queueOwners(parser, io, numbers); status != 0)
        return status;
    bool changeKeys = false;
    if (!keyChangeWanted(parser.isSet(QStringLiteral("key-change")), io, &changeKeys))
        return 1;

    CardQueue queue(
        numbers, CardQueue::Options(QStringLiteral("liftcard-cli"), changeKeys, portOption(parser)));
    queue.setOverwriteQuestion([yes, &io](const Owner&, int onCard) {
        if (!yes)
            io.err << "此卡是本小区用户 " << onCard << " 的卡，未改写（加 --yes 改写）" << Qt::endl;
        return yes;
    });
    queue.setCancelledQuestion([yes](const Owner&) { return yes; });
    reportQueue(queue, io);
    QEventLoop loop;
    QObject::connect(&queue, &CardQueue::finished, &loop, &QEventLoop::quit);
    // The reader, the settings or the database stop the run: nobody is there to resume it.
    QObject::connect(&queue, &CardQueue::statusChanged, &queue, [&queue] {
        if (queue.state() == CardQueue::State::Paused)
            queue.stop();
    });
    queue.start();
    if (queue.state() != CardQueue::State::Finished)
        loop.exec();
    io.out << queue.instruction() << Qt::endl;
    if (queue.bookkeepingFailed()) {
        io.err << "有卡已写入但未能记录，请核对：liftcard-cli journal list\n";
        return CardWrittenNotSaved;
    }
    return queue.writtenCount() == queue.items().size() ? CardSaved : CardNotWritten;
}
