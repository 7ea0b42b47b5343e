#include "cards/Clock.h"
#include "db/Database.h"
#include "registers/ListExport.h"

#include "FullDevice.h"
#include "XlsxRead.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

class ListExportTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    const QStringList m_header { QStringLiteral("编号"), QStringLiteral("持卡人姓名"),
        QStringLiteral("备注") };
    const QVector<QStringList> m_rows {
        { QStringLiteral("1"), QStringLiteral("张三"), QString() },
        { QStringLiteral("2"), QStringLiteral("O'Neil \"B\""), QStringLiteral("a\tb\nc") },
    };

private slots:
    void workbookReadsBackWithChineseIntact()
    {
        const QString path = m_dir.filePath(QStringLiteral("发卡记录.xlsx"));
        QString error;
        QVERIFY2(ListExport::writeXlsx(path, m_header, m_rows, &error), qPrintable(error));
        const QVector<QStringList> back = XlsxRead::rows(path);
        QCOMPARE(back.size(), 3);
        QCOMPARE(back.at(0), m_header);
        QCOMPARE(back.at(1).value(1), QStringLiteral("张三"));
        QCOMPARE(back.at(1).value(2), QString());
        QCOMPARE(back.at(2), m_rows.at(1));
        const QByteArray sheet = XlsxRead::member(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY(sheet.contains("<pane ySplit=\"1\""));
    }

    void tsvHasByteOrderMarkAndOneLineARow()
    {
        const QString path = m_dir.filePath(QStringLiteral("list.tsv"));
        QVERIFY(ListExport::writeTsv(path, m_header, m_rows));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4); // three lines and the empty text after the last break
        QCOMPARE(lines.at(0), QStringLiteral("编号\t持卡人姓名\t备注"));
        QCOMPARE(lines.at(2), QStringLiteral("2\tO'Neil \"B\"\ta b c"));
    }

    // Cells of a number column that read as whole numbers are numbers to the sheet; a number
    // with a leading zero, a text in a number column and a number in a text column stay texts.
    void numberColumnsHoldNumberCells()
    {
        const QString path = m_dir.filePath(QStringLiteral("numbers.xlsx"));
        const QStringList header { QStringLiteral("序号"), QStringLiteral("编号"), QStringLiteral("姓名"),
            QStringLiteral("次数"), QStringLiteral("有效次数") };
        const QVector<QStringList> rows {
            { "1", "0201", "12", "无限制", "10" },
            { "2", "65001", "张三", "3", "无限制" },
        };
        QString error;
        QVERIFY2(ListExport::writeXlsx(path, header, rows, &error), qPrintable(error));
        QCOMPARE(XlsxRead::numberCells(path), QStringList({ "A2", "E2", "A3", "B3", "D3" }));
        QCOMPARE(XlsxRead::rows(path).mid(1), rows); // the texts read back unchanged
    }

    void failureNamesItsCause_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("cause");
        QTest::addRow("disk full") << fullDevice(m_dir.path()) << QStringLiteral("磁盘空间不足");
        QTest::addRow("no such folder") << m_dir.filePath(QStringLiteral("missing/x")) << "文件夹不存在";
        QTest::addRow("a folder") << m_dir.path() << "这是一个文件夹";
    }
    void failureNamesItsCause()
    {
        QFETCH(QString, path);
        QFETCH(QString, cause);
        const QString expected = QStringLiteral("无法写入文件：%1（%2）").arg(path, cause);
        QString error;
        QVERIFY(!ListExport::writeXlsx(path, m_header, m_rows, &error));
        QCOMPARE(error, expected);
        error.clear();
        QVERIFY(!ListExport::writeTsv(path, m_header, m_rows, &error));
        QCOMPARE(error, expected);
    }

    // A write cut short (here by the largest file size the process may write) leaves the older
    // file of that name as it was and nothing beside it. Both formats reach the file the same way.
    void failedWriteLeavesNoPartialFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("发卡记录.tsv"));
        QFile older(path);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("older");
        older.close();
        const QVector<QStringList> many(2000, { QStringLiteral("1"), QString(40, QChar(u'张')) });

        struct rlimit limit { };
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
        const struct rlimit small {
            4096, limit.rlim_max
        };
        const auto previous = signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        const bool written = ListExport::writeTsv(path, m_header, many, &error);
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, previous);

        QVERIFY(!written);
        QCOMPARE(error, QStringLiteral("无法写入文件：%1（文件超过系统允许的大小）").arg(path));
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray("older"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "发卡记录.tsv" });
    }

    void fileNameCarriesListNameAndTimeNextToDatabase()
    {
        const QString db = m_dir.filePath(QStringLiteral("CardDbase.db"));
        QVERIFY(Db::open(db));
        Clock::setNowForTesting(QDateTime(QDate(2026, 12, 12), QTime(9, 30, 5)));
        QCOMPARE(ListExport::pathNextToDatabase(QStringLiteral("发卡记录")),
            m_dir.filePath(QStringLiteral("发卡记录2026-12-12 093005.xlsx")));
        Clock::setNowForTesting(QDateTime());
        Db::close();
    }
};

QTEST_GUILESS_MAIN(ListExportTest)
#include "tst_list_export.moc"
