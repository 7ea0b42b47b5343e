#pragma once
// Operator accounts (table login) and the remembered login (table SaveUser). Passwords are
// stored only as salted PBKDF2 hashes; a plain value left by an older file is accepted once
// and replaced by its hash.

#include <QList>
#include <QString>

struct Account {
    QString name;
    QString rights; // "1" administrator, "0" operator
};

namespace Accounts {

// The login check: 0 empty name, -2 empty password, -1 wrong password or unknown name,
// -3 the accounts could not be read (*error says why), 1 success. *rights receives the user's
// rights whenever the name exists.
int checkPassword(
    const QString& name, const QString& password, QString* rights = nullptr, QString* error = nullptr);
// True when the password is the account's current one; false with *error when the accounts
// could not be read.
bool verifyPassword(const QString& name, const QString& password, QString* error = nullptr);

// "密码不能为空！": the login refuses an empty password, so no account may get one.
QString emptyPasswordText();

// An empty name or password is Refused with *error saying which.
enum class CreateResult { Created, Exists, Refused, Error };
CreateResult create(
    const QString& name, const QString& password, const QString& rights, QString* error = nullptr);

// An empty new password is Refused before anything else is looked at.
enum class ChangeResult { Changed, WrongPassword, Mismatch, Refused, Error };
ChangeResult changePassword(const QString& name, const QString& current, const QString& newPassword,
    const QString& confirm, QString* error = nullptr);

// In table order; empty with *error when the table could not be read.
QList<Account> list(QString* error = nullptr);
bool remove(const QString& name, QString* error = nullptr);
// No account at all: the first start. False with *error when the table could not be read, so
// that a database in trouble never looks like a first start.
bool isEmpty(QString* error = nullptr);

// The remembered login holds the name, the rights and a token bound to the account's current
// password hash, never the password itself.
struct Remembered {
    bool present = false;
    QString name;
    QString rights;
};
Remembered remembered();
bool remember(const QString& name, QString* error = nullptr); // replaces the row
bool forget(QString* error = nullptr); // deletes the row
// True when the remembered row is for this name and its token still matches the account.
bool rememberedTokenValid(const QString& name);

// Hash format helpers, exposed for tests.
QString hashPassword(const QString& password);
bool isHashed(const QString& stored);

} // namespace Accounts
