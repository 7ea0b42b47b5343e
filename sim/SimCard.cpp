/*
 * Builds, reads and writes simulated cards. A card file is a JSON object with uid as 8 hex digits,
 * kind as 0 to 255, and up to 97 sectors. Each sector holds a 12-digit key and 96-digit data. Hex
 * is written upper case and read in either case. Loading starts from a blank card so sectors the
 * file leaves out stay blank.
 */
#include "SimCard.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>

namespace {

template <std::size_t N> QString toHex(const std::array<quint8, N>& bytes)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), int(N)).toHex().toUpper());
}

template <std::size_t N> bool fromHex(const QString& text, std::array<quint8, N>& bytes)
{
    // Length and digits are checked here because QByteArray::fromHex skips characters that are not
    // hex digits. With both checks, raw holds exactly N bytes; a UID, for example, needs 8 digits
    // such as 0A1B2C3D.
    if (text.size() != int(2 * N))
        return false;
    for (const QChar c : text) {
        const char l = c.toLatin1();
        if (!((l >= '0' && l <= '9') || (l >= 'A' && l <= 'F') || (l >= 'a' && l <= 'f')))
            return false;
    }
    const QByteArray raw = QByteArray::fromHex(text.toLatin1());
    std::copy(raw.begin(), raw.end(), bytes.begin());
    return true;
}

bool failWith(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

SimCard SimCard::blank(const std::array<quint8, 4>& uid, quint8 kind)
{
    SimCard card;
    card.uid = uid;
    card.kind = kind;
    SimSector sector;
    sector.key = kBlankKey;
    // Each of the kSectorCount sectors gets the blank key; its data is zero from the default
    // initializer.
    card.sectors = QVector<SimSector>(kSectorCount, sector);
    return card;
}

SimCard SimCard::blankRandom(quint8 kind)
{
    const quint32 r = QRandomGenerator::global()->generate();
    // The 32 random bits become the UID, high byte first.
    return blank({ quint8(r >> 24), quint8(r >> 16), quint8(r >> 8), quint8(r) }, kind);
}

bool parseUid(const QString& hex, std::array<quint8, 4>& uid)
{
    return fromHex(hex.trimmed(), uid);
}

bool loadSimCard(const QString& path, SimCard& card, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failWith(error, QStringLiteral("无法读取卡文件 %1：%2").arg(path, file.errorString()));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject())
        return failWith(
            error, QStringLiteral("卡文件 %1 不是JSON对象：%2").arg(path, parseError.errorString()));
    const QJsonObject o = doc.object();
    SimCard loaded;
    // toInt(-1) turns a missing or non-integer kind into -1, which the range check below refuses.
    const int kind = o.value(QStringLiteral("kind")).toInt(-1);
    if (!parseUid(o.value(QStringLiteral("uid")).toString(), loaded.uid) || kind < 0 || kind > 255)
        return failWith(error, QStringLiteral("卡文件 %1 的uid（8位十六进制）或kind（0-255）有误").arg(path));
    loaded = SimCard::blank(loaded.uid, quint8(kind));
    const QJsonArray sectors = o.value(QStringLiteral("sectors")).toArray();
    // Fewer sectors than kSectorCount are accepted; more are refused.
    if (sectors.size() > SimCard::kSectorCount)
        return failWith(
            error, QStringLiteral("卡文件 %1 的扇区多于%2个").arg(path).arg(SimCard::kSectorCount));
    for (int i = 0; i < sectors.size(); ++i) {
        const QJsonObject s = sectors.at(i).toObject();
        if (!fromHex(s.value(QStringLiteral("key")).toString(), loaded.sectors[i].key)
            || !fromHex(s.value(QStringLiteral("data")).toString(), loaded.sectors[i].data))
            return failWith(error,
                QStringLiteral("卡文件 %1 的扇区%2有误：key应为12位、data应为96位十六进制").arg(path).arg(i));
    }
    // card is assigned only here, so on any failure the caller's card is left as it was.
    card = loaded;
    return true;
}

bool saveSimCard(const QString& path, const SimCard& card, QString* error)
{
    QJsonArray sectors;
    for (const SimSector& s : card.sectors)
        sectors.append(QJsonObject {
            { QStringLiteral("key"), toHex(s.key) }, { QStringLiteral("data"), toHex(s.data) } });
    const QJsonObject o { { QStringLiteral("uid"), toHex(card.uid) },
        { QStringLiteral("kind"), int(card.kind) }, { QStringLiteral("sectors"), sectors } };
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed save
    // leaves any earlier file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(o).toJson()) < 0 || !file.commit())
        return failWith(error, QStringLiteral("无法保存卡文件 %1：%2").arg(path, file.errorString()));
    return true;
}

bool openOrCreateSimCard(
    const QString& path, const QString& uidHex, quint8 kind, SimCard& card, QString* error)
{
    // An existing file wins: uidHex and kind are then unused, and a broken file is reported rather
    // than replaced.
    if (QFile::exists(path))
        return loadSimCard(path, card, error);
    std::array<quint8, 4> uid {};
    if (!uidHex.isEmpty() && !parseUid(uidHex, uid))
        return failWith(error, QStringLiteral("UID“%1”不是8位十六进制数").arg(uidHex));
    const SimCard blank = uidHex.isEmpty() ? SimCard::blankRandom(kind) : SimCard::blank(uid, kind);
    if (!saveSimCard(path, blank, error))
        return false;
    card = blank;
    return true;
}
