#pragma once
// What differs between the two engines behind the card database, an SQLite file and a
// PostgreSQL server: for the files of db/ only. Everything above db/ sees one database.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

namespace Db::Engine {

// The name of the program's one connection.
inline const QString kConnectionName = QStringLiteral("liftcard");

// The program's connection as it is, without the reconnect that Db::connection() may do.
QSqlDatabase mainConnection();
// Whether the connection (the program's by default) talks to a PostgreSQL server.
bool onServer(const QSqlDatabase& db = mainConnection());

// A PostgreSQL URL taken apart: "postgresql://user@host:port/dbname".
struct ServerAddress {
    QString host;
    int port = -1; // -1: the server's default
    QString user;
    QString database;
};

// Takes the URL apart; false with *error for a URL that names no database or carries a password
// (passwords come from ~/.pgpass or PGPASSWORD only).
bool parseServerUrl(const QString& url, ServerAddress* address, QString* error);

// Adds the QPSQL connection name for the address and opens it, with the timeouts that keep an
// action from hanging on a server that is gone. False with *error ("无法连接数据库服务器：...").
bool openServer(const QString& connectionName, const ServerAddress& address, QString* error);

// Whether the connection to the server has been lost (a server stopped or restarted), as the
// connection's state or the error of its last statement tells.
bool connectionLost(const QSqlDatabase& db, const QSqlError& error = QSqlError());
// Opens the lost connection again; false with *error.
bool reconnect(QSqlDatabase& db, QString* error);
// The channels the connection listens to, subscribed again after a reconnect.
void rememberChannel(const QString& channel);

// The first line of the server's message without its severity ("ERROR:").
QString serverMessage(const QSqlError& error);
// The server's error in the operator's words, empty when the code is none the program knows.
QString serverErrorText(const QSqlError& error);

// The first column of every table: the integer key that keeps insertion order.
QString keyColumnDefinition();
// The column type as the engine stores it: every value is text; a width ("varchar(20)") is
// kept by SQLite as the upgrade list gives it, and is plain TEXT on the server.
QString columnType(const QString& declared);

// The catalogue: tables in creation order, a table's columns in order, the index names.
QString tableListSql(const QSqlDatabase& db = mainConnection());
// The column list's statement takes one value, columnListValue(table).
QString columnListSql(const QSqlDatabase& db = mainConnection());
QString columnListValue(const QString& table, const QSqlDatabase& db = mainConnection());
QString indexListSql();

// Lifts the statement time limit for the rest of the transaction (a copy of a whole database);
// empty for SQLite, which has none.
QString longWorkSql(const QSqlDatabase& db);

// The statements that make every committed change to the tables tell the other workstations
// (a notification on the table's channel); none for SQLite.
QStringList changeNotificationSql(const QStringList& tables);
// The tables that announce their changes already (empty statement for SQLite).
QString notifiedTablesSql();

// Sets the key generator of table past its largest key after rows were written with their keys.
QString keyAfterCopySql(const QString& table);

} // namespace Db::Engine
