#pragma once
// The commands of liftcard-cli. Each takes the arguments after its own words and returns the
// exit status; output goes through the streams so that tests can read it.

#include "cards/Records.h"
#include "registers/CardRoad.h"

#include <QCommandLineParser>
#include <QJsonObject>
#include <QStringList>
#include <QTextStream>

struct CliStreams {
    QTextStream& in;
    QTextStream& out;
    QTextStream& err;
};

// Parses a command's arguments (the words after the command's own words) with the options
// added to parser: an option's value is always the next word, a missing value is an error,
// and a negative number ("-2", a basement floor) is an ordinary word, never an option.
// On error prints the parser's message to io.err and returns false.
bool parseArgs(QCommandLineParser& parser, const QStringList& args, CliStreams& io);
// Adds --database PATH to parser.
void addDatabaseOption(QCommandLineParser& parser);
// The path --database names, or CardDbase.db in the working folder.
QString databasePath(const QCommandLineParser& parser);
// Adds --port NAME to parser: the card issuer's port instead of the configured one.
void addPortOption(QCommandLineParser& parser);
// The port --port names, empty when the configured one applies.
QString portOption(const QCommandLineParser& parser);
// Opens an existing database: a missing file gives "数据库文件不存在：PATH" and creates nothing.
// On error prints the message and returns false.
bool openExistingDatabase(const QString& path, CliStreams& io);
// Loads the local settings of the open database. On error prints the message and returns false.
bool loadSettings(LocalSettings& settings, CliStreams& io);
// Whether a card write changes the sector keys: always when asked (--key-change), else as the
// stored "自动修改IC卡密码" says, as the window's box does when it opens. On error prints the
// message and returns false.
bool keyChangeWanted(bool asked, CliStreams& io, bool* changeKeys);

// The exit status of a card command: the card written and its bookkeeping saved; the card not
// written; the card written but its bookkeeping (issue record, flags, settings it carries) not saved.
enum CardExit { CardSaved = 0, CardNotWritten = 1, CardWrittenNotSaved = 3 };
// Ends a card command with its outcome and returns its CardExit: the result's message on
// standard output when the card was written and its bookkeeping saved; otherwise every line
// on standard error, for a card written but not recorded with the card's state and what was not
// saved.
int finishCardCommand(const CardRoadOutcome& outcome, CliStreams& io);

// Reads block lines, one block a line, at most 32 hex digits each (an empty line is an empty
// block) into image. With exactlyFifteen every one of the fifteen lines must be there;
// otherwise lines missing at the end are empty blocks. Returns false with *error naming the
// first fault.
bool readBlockLines(QTextStream& in, CardImage& image, bool exactlyFifteen, QString* error);

// Reads the record card on the reader into area (and the card's UID into *uid when given),
// printing the reading's lines and any failure on standard error; false when no card was read.
bool readRecordCard(const LocalSettings& settings, CliStreams& io, QByteArray* area, CardUid* uid = nullptr);

// Reads one JSON object from the file, or from the standard input when path is empty. On error
// prints the message and returns false.
bool readInputObject(const QString& path, CliStreams& io, QJsonObject& object);

int runCli(const QStringList& args, CliStreams& io); // the whole command line after the program

int runDb(const QStringList& args, CliStreams& io); // db init|upgrade|info
int runAccount(const QStringList& args, CliStreams& io); // account add NAME --admin|--operator
int runCardImage(const QStringList& args, CliStreams& io); // card image KIND [--input FILE]
int runCardMake(const QStringList& args, CliStreams& io); // card make KIND [--input FILE]
int runCardDecode(const QStringList& args, CliStreams& io); // card decode [--database P]
int runCardRead(const QStringList& args, CliStreams& io); // card read --port P
int runCardWriteImage(const QStringList& args, CliStreams& io); // card write-image --port P
int runCardReadRecords(const QStringList& args, CliStreams& io); // card read-records
int runCardCheckRide(const QStringList& args, CliStreams& io); // card check-ride --elevator NUM
int runScan(const QStringList& args, CliStreams& io); // scan
int runSettings(const QStringList& args, CliStreams& io); // settings get|set
int runElevator(const QStringList& args, CliStreams& io); // elevator add|list|card
int runRecords(const QStringList& args, CliStreams& io); // records list|export
int runCardIssueOwner(const QStringList& args, CliStreams& io); // card issue owner NUM [--yes]
int runCardIssueOwners(
    const QStringList& args, CliStreams& io); // card issue owners NUM... | --all-without-card
int runOwner(const QStringList& args, CliStreams& io); // owner add|edit|show|list|delete|import|export
int runOwnerImport(const QStringList& args, CliStreams& io); // owner import FILE [--dry-run] [--mapping FILE]
int runOwnerExport(
    const QStringList& args, CliStreams& io); // owner export [--format xlsx|tsv] [--output FILE]
int runProperty(
    const QStringList& args, CliStreams& io); // property add|edit|show|list|delete|cancel|passwords
int runCardIssueProperty(const QStringList& args, CliStreams& io); // card issue property NUM [--yes]
int runBlacklist(const QStringList& args, CliStreams& io); // blacklist add|remove ELEVATOR OWNER...
int runLan(const QStringList& args, CliStreams& io); // lan floor-action|floor-open|...
int runRides(const QStringList& args, CliStreams& io); // rides import|list|stats|chart
// Whether the command line draws a chart, which needs the window system (offscreen will do)
// and so a QApplication instead of a QCoreApplication.
bool ridesNeedWindowSystem(const QStringList& args);
int runJournal(const QStringList& args, CliStreams& io); // journal list|complete|drop
