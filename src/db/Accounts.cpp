/*
 * Keeps operator accounts in table login and one remembered login in table SaveUser. Passwords are
 * stored as "pbkdf2-sha256$iterations$salt$key" texts made by hashPassword and checked by matches;
 * a stored value without that tag is compared as plain text and rewritten as a hash after a
 * successful login. The remembered row never holds the password: it holds a token derived from the
 * account's current stored hash, so any new stored hash makes an old token stop matching. Every
 * reader goes through findLogin, and read failures come back as error codes or results, never as a
 * missing account.
 */
#include "db/Accounts.h"

#include "db/Database.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// A stored hash splits on '$' into exactly four parts: tag, iteration count, base64 salt and
// base64 key; base64 never contains '$', so the split is unambiguous.
const QString kHashTag = QStringLiteral("pbkdf2-sha256");
const QString kTokenTag = QStringLiteral("token");
constexpr int kIterations = 60000;
constexpr int kKeyLength = 32;

// Each byte is drawn from the system generator in 0..255.
QByteArray randomBytes(int n)
{
    QByteArray out(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        out[i] = char(QRandomGenerator::system()->bounded(256));
    return out;
}

// 32 bytes is the full SHA-256 output size.
QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, kKeyLength);
}

// The iteration count is read from the stored text, so a hash made with another count still
// verifies; a malformed hash (not four parts, or a count that is not a positive number) never
// matches.
bool matches(const QString& stored, const QString& password)
{
    if (!Accounts::isHashed(stored))
        return stored == password; // a plain value an older file left behind
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations <= 0)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    return derive(password, salt, iterations) == expected;
}

// The token is "token$salt$hex digest", where the digest covers the random salt followed by the
// stored hash; a fresh salt gives a different token each time, and a change of the stored hash
// invalidates every earlier token.
QString tokenFor(const QString& storedHash, const QByteArray& salt)
{
    const QByteArray digest
        = QCryptographicHash::hash(QByteArray(salt + storedHash.toUtf8()), QCryptographicHash::Sha256);
    return kTokenTag + QLatin1Char('$') + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$')
        + QString::fromLatin1(digest.toHex());
}

// found false with an empty error means the name does not exist.
struct LoginRow {
    bool found = false;
    QString password;
    QString rights;
    QString error; // set when the table could not be read
};

// With duplicate names the row with the lowest rid wins; on a failed query the row comes back with
// error set and found false.
LoginRow findLogin(const QString& name)
{
    LoginRow row;
    QSqlQuery q(Db::connection());
    if (!Db::run(q,
            QStringLiteral(
                "SELECT \"用户密码\", \"用户权限\" FROM login WHERE \"用户名\" = ? ORDER BY rid LIMIT 1"),
            { name }, QStringLiteral("读取帐户失败"), &row.error))
        return row;
    if (q.next()) {
        row.found = true;
        row.password = q.value(0).toString();
        row.rights = q.value(1).toString();
    }
    return row;
}

// True when the read failed, passing its message on so the caller can return its error code.
bool noteError(const LoginRow& row, QString* error)
{
    if (row.error.isEmpty())
        return false;
    if (error)
        *error = row.error;
    return true;
}

bool setStoredPassword(const QString& name, const QString& stored, QString* error)
{
    QSqlQuery q(Db::connection());
    return Db::run(q, QStringLiteral("UPDATE login SET \"用户密码\" = ? WHERE \"用户名\" = ?"),
        { stored, name }, QStringLiteral("保存密码失败"), error);
}

bool execBound(const QString& sql, const QVariantList& values, QString* error, const QString& what)
{
    QSqlQuery q(Db::connection());
    return Db::run(q, sql, values, what, error);
}

// Runs the statements in one transaction: all of them land or none.
bool execAll(const QList<QPair<QString, QVariantList>>& statements, QString* error, const QString& what)
{
    return Db::inTransaction(what, error, [&] {
        for (const auto& statement : statements)
            if (!execBound(statement.first, statement.second, error, what))
                return false;
        return true;
    });
}

struct SavedRow {
    bool present = false;
    QString name;
    QString secret;
    QString rights;
};

// Query failures are not reported: a table that cannot be read looks the same as no remembered
// login.
SavedRow savedRow()
{
    SavedRow row;
    QSqlQuery q(Db::connection());
    if (q.exec(QStringLiteral(
            "SELECT \"用户名\", \"密码\", \"用户权限\" FROM \"SaveUser\" ORDER BY rid LIMIT 1"))
        && q.next()) {
        row.present = true;
        row.name = q.value(0).toString();
        row.secret = q.value(1).toString();
        row.rights = q.value(2).toString();
    }
    return row;
}

} // namespace

QString Accounts::emptyPasswordText()
{
    return QStringLiteral("密码不能为空！");
}

// A new 16-byte salt on each call means hashing the same password twice gives different texts, so
// stored hashes are compared through matches, never with ==.
QString Accounts::hashPassword(const QString& password)
{
    const QByteArray salt = randomBytes(16);
    return kHashTag + QLatin1Char('$') + QString::number(kIterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$')
        + QString::fromLatin1(derive(password, salt, kIterations).toBase64());
}

bool Accounts::isHashed(const QString& stored)
{
    return stored.startsWith(kHashTag + QLatin1Char('$'));
}

// Rights are filled in before the empty-password check, so an existing name with an empty password
// returns -2 and still delivers its rights.
int Accounts::checkPassword(const QString& name, const QString& password, QString* rights, QString* error)
{
    if (name.isEmpty())
        return 0;
    const LoginRow row = findLogin(name);
    if (noteError(row, error))
        return -3;
    if (row.found && rights)
        *rights = row.rights;
    if (password.isEmpty())
        return -2;
    if (!row.found || !matches(row.password, password))
        return -1;
    // The rewrite's error is ignored: if it fails the login still succeeds, and the plain value is
    // tried and rewritten again on the next login.
    if (!isHashed(row.password))
        setStoredPassword(name, hashPassword(password), nullptr); // replace the plain value once
    return 1;
}

bool Accounts::verifyPassword(const QString& name, const QString& password, QString* error)
{
    const LoginRow row = findLogin(name);
    // An unknown name gives false and leaves *error untouched.
    return !noteError(row, error) && row.found && matches(row.password, password);
}

Accounts::CreateResult Accounts::create(
    const QString& name, const QString& password, const QString& rights, QString* error)
{
    if (name.isEmpty() || password.isEmpty()) {
        if (error)
            *error = name.isEmpty() ? QStringLiteral("用户名不能为空") : emptyPasswordText();
        return CreateResult::Refused;
    }
    const LoginRow existing = findLogin(name);
    if (noteError(existing, error))
        return CreateResult::Error;
    if (existing.found)
        return CreateResult::Exists;
    if (!execBound(
            QStringLiteral("INSERT INTO login (\"用户名\", \"用户密码\", \"用户权限\") VALUES (?, ?, ?)"),
            { name, hashPassword(password), rights }, error, QStringLiteral("创建帐户失败")))
        return CreateResult::Error;
    return CreateResult::Created;
}

Accounts::ChangeResult Accounts::changePassword(const QString& name, const QString& current,
    const QString& newPassword, const QString& confirm, QString* error)
{
    if (newPassword.isEmpty()) {
        if (error)
            *error = emptyPasswordText();
        return ChangeResult::Refused;
    }
    const LoginRow row = findLogin(name);
    if (noteError(row, error))
        return ChangeResult::Error;
    // The current password is checked before the confirmation, so a wrong current password is
    // reported even when the two new texts also differ.
    if (!row.found || !matches(row.password, current))
        return ChangeResult::WrongPassword;
    if (newPassword != confirm)
        return ChangeResult::Mismatch;
    if (!setStoredPassword(name, hashPassword(newPassword), error))
        return ChangeResult::Error;
    // A remembered login of this user follows the new password.
    const SavedRow saved = savedRow();
    // Only a token row for this user is refreshed, because its token was bound to the old hash and
    // would no longer validate; remember's own error is ignored.
    if (saved.present && saved.name == name && saved.secret.startsWith(kTokenTag + QLatin1Char('$')))
        remember(name, nullptr);
    return ChangeResult::Changed;
}

QList<Account> Accounts::list(QString* error)
{
    QList<Account> out;
    QSqlQuery q(Db::connection());
    // When the query fails the list comes back empty, with no rows appended.
    if (Db::run(q, QStringLiteral("SELECT \"用户名\", \"用户权限\" FROM login ORDER BY rid"), {},
            QStringLiteral("读取帐户失败"), error))
        while (q.next())
            out.append({ q.value(0).toString(), q.value(1).toString() });
    return out;
}

bool Accounts::remove(const QString& name, QString* error)
{
    // Both deletes run in one transaction, so an account is never removed while its remembered
    // login stays behind.
    return execAll({ { QStringLiteral("DELETE FROM login WHERE \"用户名\" = ?"), { name } },
                       { QStringLiteral("DELETE FROM \"SaveUser\" WHERE \"用户名\" = ?"), { name } } },
        error, QStringLiteral("删除帐户失败"));
}

bool Accounts::isEmpty(QString* error)
{
    QSqlQuery q(Db::connection());
    // A failed query or a missing count row returns false, so a broken table never reads as empty.
    if (!Db::run(q, QStringLiteral("SELECT count(*) FROM login"), {}, QStringLiteral("读取帐户失败"), error)
        || !q.next())
        return false;
    return q.value(0).toInt() == 0;
}

Accounts::Remembered Accounts::remembered()
{
    SavedRow row = savedRow();
    // A secret without the token tag is an old plain password: checkPassword verifies it (and
    // rewrites the stored value as a hash), then remember binds a token to that new hash; an empty
    // or wrong secret removes the row. The row is then read again so the result matches what is
    // stored.
    if (row.present && !row.secret.startsWith(kTokenTag + QLatin1Char('$'))) {
        // An older file remembered the password itself: keep the login, drop the password.
        if (!row.secret.isEmpty() && checkPassword(row.name, row.secret) == 1)
            remember(row.name, nullptr);
        else
            forget(nullptr);
        row = savedRow();
    }
    Remembered out;
    out.present = row.present;
    out.name = row.name;
    out.rights = row.rights;
    return out;
}

bool Accounts::remember(const QString& name, QString* error)
{
    const LoginRow row = findLogin(name);
    if (noteError(row, error))
        return false;
    if (!row.found) {
        if (error)
            *error = QStringLiteral("用户不存在");
        return false;
    }
    // Deleting first keeps at most one remembered row; the token is built from the account's
    // stored hash as it is now, with a fresh salt.
    return execAll(
        { { QStringLiteral("DELETE FROM SaveUser"), {} },
            { QStringLiteral("INSERT INTO \"SaveUser\" (\"用户名\", \"密码\", \"用户权限\", \"记住标志\") "
                             "VALUES (?, ?, ?, '1')"),
                { name, tokenFor(row.password, randomBytes(16)), row.rights } } },
        error, QStringLiteral("保存登录信息失败"));
}

bool Accounts::forget(QString* error)
{
    return execBound(QStringLiteral("DELETE FROM SaveUser"), {}, error, QStringLiteral("清除登录信息失败"));
}

bool Accounts::rememberedTokenValid(const QString& name)
{
    const SavedRow saved = savedRow();
    if (!saved.present || saved.name != name)
        return false;
    const QStringList parts = saved.secret.split(QLatin1Char('$'));
    // The row's salt is reused to recompute the token against the account's current hash, and the
    // whole text must be equal.
    if (parts.size() != 3 || parts.at(0) != kTokenTag)
        return false;
    const LoginRow row = findLogin(name);
    return row.found
        && tokenFor(row.password, QByteArray::fromBase64(parts.at(1).toLatin1())) == saved.secret;
}
