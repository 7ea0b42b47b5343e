#include "registers/ListExport.h"

#include "cards/Clock.h"
#include "cards/DateTimeText.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Column width in the sheet's character units: a CJK character takes two.
double displayWidth(const QString& text)
{
    double width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x2E80 ? 2 : 1;
    return width;
}

QString oneLine(QString cell)
{
    cell.replace(QLatin1Char('\t'), QLatin1Char(' '));
    cell.replace(QLatin1Char('\r'), QLatin1Char(' '));
    cell.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return cell;
}

// A whole number as the sheet keeps it: digits only, no leading zero (a number such as "0201"
// would lose it), and few enough digits that the sheet holds the value exactly.
bool wholeNumber(const QString& cell, double* value)
{
    if (cell.isEmpty() || cell.size() > 15 || (cell.size() > 1 && cell.at(0) == QLatin1Char('0')))
        return false;
    for (const QChar c : cell)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    *value = cell.toDouble();
    return true;
}

// A moment as the sheet keeps it; false for a cell that does not read as one.
bool moment(const QString& cell, lxw_datetime* value)
{
    // Read digit by digit: a parse by format costs tens of microseconds a cell.
    const QDateTime at = ParseMomentText(cell);
    if (!at.isValid())
        return false;
    *value = { at.date().year(), at.date().month(), at.date().day(), at.time().hour(), at.time().minute(),
        double(at.time().second()) };
    return true;
}

bool fail(QString* error, const QString& path, const QString& cause)
{
    if (error)
        *error = QStringLiteral("无法写入文件：%1（%2）").arg(path, cause);
    return false;
}

// The cause of a failed open or write; code is errno taken right after the call that failed.
// The rare ones keep the system's own text.
QString causeOf(int code, const QString& systemText)
{
    switch (code) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限");
    case EROFS:
        return QStringLiteral("磁盘为只读");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹不存在");
    case EFBIG:
        return QStringLiteral("文件超过系统允许的大小");
    default:
        return systemText;
    }
}

QString workbookFailure(lxw_error code)
{
    switch (code) {
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("单元格文字超过32767个字符");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("行数超过工作表的上限");
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("无法创建临时文件");
    default:
        return QStringLiteral("生成工作簿失败：%1").arg(QString::fromUtf8(lxw_strerror(code)));
    }
}

// A file beside the target that no file has yet, created empty with the permissions a new
// file gets: the list is written there and moved into place once finished.
bool createBeside(const QString& target, QString* created, QString* cause)
{
    for (int n = 0; n < 100; ++n) {
        QFile file(target + QStringLiteral(".part") + (n ? QString::number(n) : QString()));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            *created = file.fileName();
            return true;
        }
        if (file.error() != QFileDevice::OpenError || !file.exists()) {
            *cause = causeOf(errno, file.errorString());
            return false;
        }
    }
    *cause = QStringLiteral("无法创建临时文件");
    return false;
}

// Copies the finished file into a device or a pipe (/dev/stdout), which cannot be replaced.
bool copyInto(const QString& from, const QString& device, QString* cause)
{
    QFile in(from);
    QFile out(device);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *cause = causeOf(errno, out.errorString());
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (out.write(chunk) != chunk.size()) {
            *cause = causeOf(errno, out.errorString());
            return false;
        }
    }
    return true;
}

constexpr qsizetype kTextChunk = 1 << 16; // tab-separated text is written in pieces of this size

} // namespace

struct ListExport::Writer::State {
    QString path; // the target
    QString temp; // where the file is written until it is finished
    bool device = false; // the target is a device or a pipe: the finished file is copied into it
    Format format = Format::Tsv;
    QFile text;
    QByteArray pending; // text not written yet
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* bold = nullptr;
    lxw_format* minutes = nullptr;
    lxw_format* seconds = nullptr;
    QVector<bool> numbers;
    QVector<bool> dates;
    QVector<double> widths;
    lxw_row_t row = 0;
    bool finished = false;

    ~State()
    {
        if (book)
            lxw_workbook_free(book); // nothing of an abandoned workbook is written
        text.close();
        if (!finished && !temp.isEmpty())
            QFile::remove(temp);
    }

    bool failed(QString* error, const QString& cause) { return fail(error, path, cause); }

    bool writePending(QString* error)
    {
        if (text.write(pending) != pending.size())
            return failed(error, causeOf(errno, text.errorString()));
        pending.clear();
        return true;
    }

    bool addTextRow(const QStringList& cells, QString* error)
    {
        for (int c = 0; c < cells.size(); ++c) {
            if (c > 0)
                pending += '\t';
            pending += oneLine(cells.at(c)).toUtf8();
        }
        pending += '\n';
        return pending.size() < kTextChunk || writePending(error);
    }

    lxw_error putCell(int c, const QString& cell, bool header)
    {
        double value = 0;
        lxw_datetime at {};
        if (!header && numbers.value(c) && wholeNumber(cell, &value))
            return worksheet_write_number(sheet, row, lxw_col_t(c), value, nullptr);
        if (!header && dates.value(c) && moment(cell, &at))
            return worksheet_write_datetime(
                sheet, row, lxw_col_t(c), &at, cell.size() > 16 ? seconds : minutes);
        return worksheet_write_string(
            sheet, row, lxw_col_t(c), cell.toUtf8().constData(), header ? bold : nullptr);
    }

    // The first cell refused stops the row.
    bool addSheetRow(const QStringList& cells, bool header, QString* error)
    {
        for (int c = 0; c < cells.size(); ++c) {
            const QString& cell = cells.at(c);
            if (cell.isEmpty())
                continue;
            const lxw_error written = putCell(c, cell, header);
            if (written != LXW_NO_ERROR)
                return failed(error, workbookFailure(written));
            if (c >= widths.size())
                widths.resize(c + 1);
            widths[c] = std::max(widths[c], displayWidth(cell));
        }
        ++row;
        return true;
    }

    bool startWorkbook(const QStringList& header, QString* error)
    {
        lxw_workbook_options options {};
        options.constant_memory = LXW_TRUE; // each row goes to a temporary file as it is done
        const QByteArray name = QFile::encodeName(temp);
        book = workbook_new_opt(name.constData(), &options);
        if (!book)
            return failed(error, workbookFailure(LXW_ERROR_CREATING_XLSX_FILE));
        sheet = workbook_add_worksheet(book, nullptr);
        bold = workbook_add_format(book);
        format_set_bold(bold);
        minutes = workbook_add_format(book);
        format_set_num_format(minutes, "yyyy-mm-dd hh:mm");
        seconds = workbook_add_format(book);
        format_set_num_format(seconds, "yyyy-mm-dd hh:mm:ss");
        for (const QString& head : header) {
            numbers << ListExport::isNumberColumn(head);
            dates << ListExport::isDateColumn(head);
        }
        return addSheetRow(header, true, error);
    }

    // Column widths and the frozen header are kept apart from the rows and written at the end.
    bool closeWorkbook(QString* error)
    {
        lxw_error status = LXW_NO_ERROR;
        for (int c = 0; c < widths.size() && status == LXW_NO_ERROR; ++c)
            status = worksheet_set_column(
                sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[c] + 2, 80.0), nullptr);
        if (status == LXW_NO_ERROR)
            worksheet_freeze_panes(sheet, 1, 0);
        const lxw_error closed = workbook_close(book); // frees the workbook, written or not
        book = nullptr;
        if (status == LXW_NO_ERROR && closed != LXW_NO_ERROR)
            status = closed;
        // A workbook that could not be written names the file's own cause where there is one.
        if (closed == LXW_ERROR_CREATING_XLSX_FILE && errno != 0)
            return failed(error, causeOf(errno, workbookFailure(closed)));
        return status == LXW_NO_ERROR || failed(error, workbookFailure(status));
    }
};

namespace ListExport {

Writer::Writer() = default;
Writer::~Writer() = default;

bool Writer::open(const QString& path, Format format, const QStringList& header, QString* error)
{
    m = std::make_unique<State>();
    m->path = path;
    m->format = format;
    const QFileInfo target(path);
    if (target.isDir())
        return m->failed(error, QStringLiteral("这是一个文件夹"));
    if (!target.absoluteDir().exists())
        return m->failed(error, QStringLiteral("文件夹不存在"));
    m->device = target.exists() && !target.isFile();
    QString cause;
    const QString beside = m->device
        ? QDir::temp().filePath(QStringLiteral("liftcard-export-%1").arg(QCoreApplication::applicationPid()))
        : path;
    if (!createBeside(beside, &m->temp, &cause))
        return m->failed(error, cause);
    if (format == Format::Xlsx)
        return m->startWorkbook(header, error);
    m->text.setFileName(m->temp);
    if (!m->text.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return m->failed(error, causeOf(errno, m->text.errorString()));
    m->pending = QByteArray("\xEF\xBB\xBF");
    return m->addTextRow(header, error);
}

bool Writer::addRow(const QStringList& cells, QString* error)
{
    return m->format == Format::Xlsx ? m->addSheetRow(cells, false, error) : m->addTextRow(cells, error);
}

bool Writer::finish(QString* error)
{
    errno = 0;
    if (m->format == Format::Xlsx ? !m->closeWorkbook(error) : !m->writePending(error))
        return false;
    m->text.close();
    QString cause;
    if (m->device) {
        if (!copyInto(m->temp, m->path, &cause))
            return m->failed(error, cause);
        QFile::remove(m->temp);
    } else if (std::rename(QFile::encodeName(m->temp).constData(), QFile::encodeName(m->path).constData())
        != 0) {
        return m->failed(error, causeOf(errno, QString::fromLocal8Bit(std::strerror(errno))));
    }
    m->finished = true;
    return true;
}

} // namespace ListExport

namespace {

bool writeWhole(const QString& path, ListExport::Format format, const QStringList& header,
    const QVector<QStringList>& rows, QString* error)
{
    ListExport::Writer writer;
    if (!writer.open(path, format, header, error))
        return false;
    for (const QStringList& row : rows)
        if (!writer.addRow(row, error))
            return false;
    return writer.finish(error);
}

} // namespace

namespace ListExport {

QString pathNextToDatabase(const QString& listName, const QString& extension)
{
    const QDir folder(Db::folder());
    const QString stamp = Clock::now().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    return folder.filePath(listName + stamp + QLatin1Char('.') + extension);
}

bool isNumberColumn(const QString& head)
{
    // The number columns of the exported lists: row numbers, owner and property card numbers
    // (用户编号/扇区/状态 holds the card number of a ride), and use counts.
    static const QSet<QString> heads { QStringLiteral("序号"), QStringLiteral("编号"), QStringLiteral("卡号"),
        QStringLiteral("用户卡号"), QStringLiteral("物业卡号"), QStringLiteral("用户编号/扇区/状态"),
        QStringLiteral("次数"), QStringLiteral("有效次数"), QStringLiteral("电梯编号") };
    return heads.contains(head);
}

bool isDateColumn(const QString& head)
{
    static const QSet<QString> heads { QStringLiteral("乘梯时间"), QStringLiteral("读取时间") };
    return heads.contains(head);
}

bool writeXlsx(
    const QString& path, const QStringList& header, const QVector<QStringList>& rows, QString* error)
{
    return writeWhole(path, Format::Xlsx, header, rows, error);
}

bool writeTsv(
    const QString& path, const QStringList& header, const QVector<QStringList>& rows, QString* error)
{
    return writeWhole(path, Format::Tsv, header, rows, error);
}

} // namespace ListExport
