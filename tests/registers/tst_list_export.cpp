#include "cards/Clock.h"
#include "db/Database.h"
#include "registers/ListExport.h"

#include "XlsxRead.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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

    void unwritableFolderIsAnError()
    {
        QString error;
        const QString path = m_dir.filePath(QStringLiteral("missing/x.xlsx"));
        QVERIFY(!ListExport::writeXlsx(path, m_header, m_rows, &error));
        QVERIFY(error.contains(path));
        error.clear();
        QVERIFY(
            !ListExport::writeTsv(m_dir.filePath(QStringLiteral("missing/x.tsv")), m_header, m_rows, &error));
        QVERIFY(!error.isEmpty());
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
