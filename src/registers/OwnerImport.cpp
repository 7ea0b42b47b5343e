#include "registers/OwnerImport.h"

#include "cards/Records.h"
#include "db/Database.h"
#include "registers/ListExport.h"
#include "registers/OwnerRegister.h"
#include "registers/OwnerSheet.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace OwnerImport {

namespace {

    constexpr int kHeaderSearchRows = 10; // a title or a note may stand above the header

    void setError(QString* error, const QString& text)
    {
        if (error)
            *error = text;
    }

    bool isEmptyRow(const QStringList& row)
    {
        return std::all_of(row.cbegin(), row.cend(), [](const QString& c) { return c.trimmed().isEmpty(); });
    }

    QString headFor(const QString& header, const Mapping& remembered)
    {
        const auto it = remembered.constFind(header.trimmed());
        return it != remembered.cend() ? *it : OwnerSheet::headOf(header);
    }

    // Stores the source's mapping with those remembered before (other sheets' headers kept).
    bool rememberMapping(const Source& source, QString* error)
    {
        QJsonObject json;
        const Mapping before = rememberedMapping();
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            json.insert(it.key(), it.value());
        for (int c = 0; c < source.headers.size(); ++c)
            if (!source.headers.at(c).trimmed().isEmpty())
                json.insert(source.headers.at(c).trimmed(), source.heads.value(c));
        QSaveFile file(mappingFilePath());
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(json).toJson()) < 0
            || !file.commit()) {
            setError(
                error, QStringLiteral("无法保存列对应：%1（%2）").arg(mappingFilePath(), file.errorString()));
            return false;
        }
        return true;
    }

    bool mappingFromJson(const QByteArray& bytes, Mapping* mapping, QString* error)
    {
        QJsonParseError parse;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
        if (!doc.isObject()) {
            setError(error, QStringLiteral("列对应不是一个JSON对象"));
            return false;
        }
        Mapping out;
        const QJsonObject json = doc.object();
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (!it.value().isString()) {
                setError(error, QStringLiteral("列对应中“%1”的值必须是文本!").arg(it.key()));
                return false;
            }
            out.insert(it.key().trimmed(), it.value().toString());
        }
        *mapping = out;
        return true;
    }

    // The columns of each head; a head given to two columns is a problem of the sheet.
    QHash<QString, int> columnsByHead(const Source& source, DryRun* run)
    {
        QHash<QString, int> columns;
        for (int c = 0; c < source.heads.size(); ++c) {
            const QString& head = source.heads.at(c);
            if (head.isEmpty()) {
                if (!source.headers.value(c).trimmed().isEmpty())
                    run->leftOut
                        << QStringLiteral("%1列“%2”").arg(Sheets::columnName(c), source.headers.at(c));
            } else if (columns.contains(head)) {
                run->problems.append({ 0, head,
                    QStringLiteral("%1列和%2列都对应“%3”!")
                        .arg(Sheets::columnName(columns.value(head)), Sheets::columnName(c), head) });
            } else {
                columns.insert(head, c);
            }
        }
        if (columns.isEmpty())
            run->problems.append({ 0, QString(), QStringLiteral("表中没有可以导入的列!") });
        return columns;
    }

    // The rows' owners, each row's first conversion failure a problem.
    void convertRows(const Source& source, const QHash<QString, int>& columns,
        const OwnerSheet::Elevators& elevators, DryRun* run)
    {
        const QVector<QStringList>& rows = source.sheet.rows;
        for (int r = source.headerRow + 1; r < rows.size(); ++r) {
            if (isEmptyRow(rows.at(r)))
                continue;
            QHash<QString, QString> cells;
            for (auto it = columns.cbegin(); it != columns.cend(); ++it)
                cells.insert(it.key(), rows.at(r).value(it.value()));
            Owner owner;
            QString head, message;
            if (!OwnerSheet::ownerFrom(cells, elevators, &owner, &head, &message)) {
                run->problems.append({ r + 1, head, message });
                continue;
            }
            run->owners << owner;
            run->rows << r + 1;
        }
    }

    // The register's numbers for the owners without one, keeping those the sheet gives free.
    void proposeNumbers(DryRun* run)
    {
        QVector<int> without;
        QSet<int> given;
        for (int i = 0; i < run->owners.size(); ++i) {
            const int n = run->owners.at(i).number;
            if (n == 0)
                without << i;
            else
                given.insert(n);
        }
        if (without.isEmpty())
            return;
        QString error;
        const QVector<int> numbers = OwnerRegister::proposeNumbers(int(without.size()), given, &error);
        if (!error.isEmpty()) {
            run->problems.append({ 0, QString(), error });
            return;
        }
        for (int i = 0; i < without.size(); ++i) {
            if (i >= numbers.size()) {
                run->problems.append({ run->rows.at(without.at(i)), QStringLiteral("卡号"),
                    QStringLiteral("卡号1到65535已全部使用，无法建议卡号!") });
                continue;
            }
            run->owners[without.at(i)].number = numbers.at(i);
            ++run->proposed;
        }
    }

} // namespace

QStringList headChoices()
{
    return QStringList { QString() } + OwnerSheet::heads();
}

bool open(const QString& path, const QString& encoding, Source* source, QString* error)
{
    Sheets::Encoding chosen = Sheets::Encoding::Detect;
    if (!encoding.isEmpty() && !Sheets::encodingFromName(encoding, &chosen)) {
        setError(error, QStringLiteral("不支持的编码“%1”，可用 UTF-8 或 GB18030（GBK）").arg(encoding));
        return false;
    }
    Source s;
    if (!Sheets::read(path, &s.sheet, error, chosen))
        return false;
    const Mapping remembered = rememberedMapping();
    const QVector<QStringList>& rows = s.sheet.rows;
    s.headerRow = -1;
    for (int r = 0; r < rows.size() && r < kHeaderSearchRows && s.headerRow < 0; ++r)
        for (const QString& cell : rows.at(r))
            if (!headFor(cell, remembered).isEmpty())
                s.headerRow = r;
    for (int r = 0; r < rows.size() && s.headerRow < 0; ++r)
        if (!isEmptyRow(rows.at(r)))
            s.headerRow = r;
    s.headerRow = std::max(s.headerRow, 0);
    s.headers = rows.value(s.headerRow);
    for (const QString& header : std::as_const(s.headers))
        s.heads << headFor(header, remembered);
    *source = s;
    return true;
}

bool applyMapping(const Mapping& mapping, Source* source, QString* error)
{
    for (auto it = mapping.cbegin(); it != mapping.cend(); ++it) {
        const QString head = it.value().trimmed().isEmpty() ? QString() : OwnerSheet::headOf(it.value());
        if (!it.value().trimmed().isEmpty() && head.isEmpty()) {
            setError(error, QStringLiteral("列对应中的“%1”不是业主表的列!").arg(it.value()));
            return false;
        }
        for (int c = 0; c < source->headers.size(); ++c)
            if (source->headers.at(c).trimmed() == it.key())
                source->heads[c] = head;
    }
    return true;
}

bool readMappingFile(const QString& path, Mapping* mapping, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("无法读取文件：%1（%2）").arg(path, file.errorString()));
        return false;
    }
    return mappingFromJson(file.readAll(), mapping, error);
}

QString mappingFilePath()
{
    const QString database = Db::isOpen() ? Db::connection().databaseName() : QString();
    const QFileInfo file(database);
    return file.exists() ? database + QStringLiteral(".owner-columns.json")
                         : QFileInfo(QStringLiteral("owner-columns.json")).absoluteFilePath();
}

Mapping rememberedMapping()
{
    QFile file(mappingFilePath());
    Mapping mapping;
    if (file.open(QIODevice::ReadOnly))
        mappingFromJson(file.readAll(), &mapping, nullptr);
    return mapping;
}

QString Problem::text() const
{
    const QString where = row > 0 ? QStringLiteral("第%1行").arg(row) : QString();
    const QString what = head.isEmpty() ? where : (where.isEmpty() ? head : where + QLatin1Char(' ') + head);
    return what.isEmpty() ? message : what + QStringLiteral(": ") + message;
}

QStringList DryRun::report() const
{
    QStringList lines;
    if (!leftOut.isEmpty())
        lines << QStringLiteral("不导入的列：") + leftOut.join(QStringLiteral("、"));
    for (const Problem& p : problems)
        lines << p.text();
    if (!problems.isEmpty()) {
        lines << QStringLiteral("发现%1处问题，未导入任何业主。").arg(problems.size());
        return lines;
    }
    QString summary = QStringLiteral("可以导入%1个业主").arg(owners.size());
    if (proposed > 0)
        summary += QStringLiteral("，其中%1个未填卡号，将使用建议的卡号").arg(proposed);
    return lines << summary + QStringLiteral("。");
}

DryRun dryRun(const Source& source)
{
    DryRun run;
    const QHash<QString, int> columns = columnsByHead(source, &run);
    if (!run.problems.isEmpty())
        return run;
    QString error;
    const OwnerSheet::Elevators elevators = OwnerSheet::Elevators::load(&error);
    if (!error.isEmpty()) {
        run.problems.append({ 0, QString(), error });
        return run;
    }
    convertRows(source, columns, elevators, &run);
    proposeNumbers(&run);
    const QVector<OwnerRegister::NewOwnerRefusal> refusals
        = OwnerRegister::checkNewOwners(run.owners, &error);
    if (!error.isEmpty())
        run.problems.append({ 0, QString(), error });
    for (const OwnerRegister::NewOwnerRefusal& r : refusals) {
        const QString same
            = r.sameAs < 0 ? QString() : QStringLiteral("（与第%1行相同）").arg(run.rows.at(r.sameAs));
        run.problems.append({ run.rows.at(r.index), r.field, r.message + same });
    }
    if (run.problems.isEmpty() && run.owners.isEmpty())
        run.problems.append({ 0, QString(), QStringLiteral("表中没有业主!") });
    std::stable_sort(run.problems.begin(), run.problems.end(),
        [](const Problem& a, const Problem& b) { return a.row < b.row; });
    return run;
}

bool import(const Source& source, QString* message, QString* error)
{
    const DryRun run = dryRun(source);
    if (!run.ok()) {
        setError(error, run.report().join(QLatin1Char('\n')));
        return false;
    }
    if (OwnerRegister::addOwners(run.owners, error) != OwnerRegister::SaveResult::Saved)
        return false;
    QString text = QStringLiteral("已导入%1个业主。").arg(run.owners.size());
    QString notRemembered;
    if (!rememberMapping(source, &notRemembered))
        text += QLatin1Char('\n') + notRemembered;
    if (message)
        *message = text;
    return true;
}

bool exportOwners(bool tsv, const QString& path, QString* message, QString* error)
{
    QString readError;
    const QVector<OwnerRegister::ListRow> list = OwnerRegister::allRows(nullptr, &readError);
    QVector<Owner> owners;
    int slotCount = 1;
    for (int i = 0; i < list.size() && readError.isEmpty(); ++i) {
        Owner owner;
        // An owner deleted meanwhile by another workstation is passed over.
        if (!OwnerRegister::LoadOwner(list.at(i)[OwnerRegister::NumberColumn].toInt(), owner, &readError))
            continue;
        slotCount = std::max(slotCount, OwnerSheet::slotsUsed(owner));
        owners << owner;
    }
    if (!readError.isEmpty()) {
        setError(error, readError);
        return false;
    }
    QVector<QStringList> rows;
    rows.reserve(owners.size());
    for (const Owner& owner : std::as_const(owners))
        rows << OwnerSheet::cells(owner, slotCount);
    const QString extension = tsv ? QStringLiteral("tsv") : QStringLiteral("xlsx");
    const QString file
        = path.isEmpty() ? ListExport::pathNextToDatabase(QStringLiteral("业主"), extension) : path;
    const QStringList heads = OwnerSheet::heads(slotCount);
    const bool written = tsv ? ListExport::writeTsv(file, heads, rows, error)
                             : ListExport::writeXlsx(file, heads, rows, error);
    if (written && message)
        *message = QStringLiteral("业主信息导出成功!\n") + file;
    return written;
}

} // namespace OwnerImport
