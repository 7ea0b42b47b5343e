/*
 * Decodes a card image given as block lines on stdin, with no reader involved. readBlockLines
 * fills the image in loose mode and decodeCard turns it into display lines and messages. Owner and
 * elevator lookups reach the database through wrappers that open it on first use.
 */
#include "cli/Commands.h"

#include "db/Database.h"
#include "reading/CardDecoders.h"
#include "registers/CardLookups.h"

// card decode [--database PATH]: fifteen block lines on stdin -> the lines the read-card tab
// appends for them; its message boxes go to stderr. The database is opened only when the card
// needs a lookup.
int runCardDecode(const QStringList& arguments, CliStreams& io)
{
    QCommandLineParser parser;
    addDatabaseOption(parser);
    if (!parseArgs(parser, arguments, io))
        return 2;
    if (!parser.positionalArguments().isEmpty()) {
        io.err << "未知参数: " << parser.positionalArguments().join(QLatin1Char(' ')) << "\n";
        return 2;
    }
    const QString path = databasePath(parser);

    CardImage card;
    QString error;
    // Blocks that have no line keep whatever the CardImage already holds.
    if (!readBlockLines(io.in, card, false, &error)) {
        io.err << error << "\n";
        return 2;
    }
    QStringList dbErrors;
    bool opened = false;
    bool openTried = false;
    // The open is tried at most once. After a failed open, later lookups return false without
    // retrying and without adding another error.
    auto ensureOpen = [&]() {
        if (!openTried) {
            openTried = true;
            QString openError;
            opened = Db::openExisting(path, &openError);
            if (!opened)
                dbErrors << openError;
        }
        return opened;
    };
    const ReadLookups database = CardLookups::readLookups(&dbErrors);
    ReadLookups lookups;
    // Each lookup fails when the database cannot be opened, so decodeCard sees the row as not
    // found.
    lookups.owner = [&](int number, Owner* row) { return ensureOpen() && database.owner(number, row); };
    lookups.elevator
        = [&](int number, Elevator* row) { return ensureOpen() && database.elevator(number, row); };

    Owner owner;
    PropertyCard propertyCard;
    const CardReading reading = decodeCard(card, lookups, owner, propertyCard);
    // Any database error, whether from readLookups or from opening, suppresses the decoded lines
    // and exits 1.
    if (!dbErrors.isEmpty()) {
        for (const QString& e : dbErrors)
            io.err << e << "\n";
        return 1;
    }
    for (const QString& line : reading.lines)
        io.out << line << "\n";
    for (const ReadMessage& message : reading.messages)
        io.err << message.text << "\n";
    return 0;
}
