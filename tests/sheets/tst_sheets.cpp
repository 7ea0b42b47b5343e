// Spreadsheets read into cell texts: the workbooks of the data folder as an office's programs
// save them, and CSV/TSV text in each encoding and layout they come in.

#include "sheets/Sheet.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using Rows = QVector<QStringList>;

class TestSheets : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    static QString data(const char* name)
    {
        return QStringLiteral(LC_TEST_DATA "/") + QString::fromUtf8(name);
    }

private slots:
    // Texts shared and inline (a phonetic run left out), whole numbers, dates and a time from
    // their number formats, an empty row kept in its place, the first sheet found through the
    // workbook's relations.
    void workbooks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Rows>("rows");
        const QStringList heads { "卡号", "姓名", "住址", "电话", "有效日期", "起始时间", "门牌号" };
        const QStringList first { "7", "张三", "1栋101", "13800000000", "2027-01-31", "07:30:00", "0201" };
        QTest::addRow("xlsx") << data("owners.xlsx")
                              << Rows { { "业主名单" }, heads, first, {},
                                     { "", "李四", "", "", "2028-02-29", "", "2.5" } };
        QTest::addRow("xls") << data("owners.xls")
                             << Rows { heads, first, {}, { "", "李四", "", "", "", "", "2.5" } };
        QTest::addRow("csv in GB18030")
            << data("owners-gbk.csv") << Rows { { "卡号", "姓名", "住址" }, { "7", "张三", "1栋,101" } };
    }
    void workbooks()
    {
        QFETCH(QString, file);
        QFETCH(Rows, rows);
        Sheets::Sheet sheet;
        QString error;
        QVERIFY2(Sheets::read(file, &sheet, &error), qPrintable(error));
        QCOMPARE(sheet.rows, rows);
    }

    void texts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<Rows>("rows");
        const QByteArray csv = QByteArrayLiteral("姓名,住址\n张三,\"1栋\n\"\"东\"\"\"\n\n李四,2栋\n");
        const Rows rows { { "姓名", "住址" }, { "张三", "1栋\n\"东\"" }, {}, { "李四", "2栋" } };
        QTest::addRow("UTF-8") << csv << "UTF-8" << rows;
        QTest::addRow("UTF-8 with a byte-order mark") << QByteArray("\xEF\xBB\xBF" + csv) << "UTF-8" << rows;
        QTest::addRow("GB18030") << QByteArray(QStringEncoder("GB18030").encode(QString::fromUtf8(csv)))
                                 << "GB18030" << rows;
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        QTest::addRow("UTF-16 text with tabs")
            << QByteArray(utf16.encode(QStringLiteral("姓名\t住址\r\n张三\t1,2栋\r\n"))) << "UTF-16LE"
            << Rows { { "姓名", "住址" }, { "张三", "1,2栋" } };
        QTest::addRow("a quote inside a cell") << QByteArray("a\tb\n1\tO'Neil \"B\"\n") << "UTF-8"
                                               << Rows { { "a", "b" }, { "1", "O'Neil \"B\"" } };
        QTest::addRow("semicolons") << QByteArray("a;b\r\n1;2") << "UTF-8"
                                    << Rows { { "a", "b" }, { "1", "2" } };
    }
    void texts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(Rows, rows);
        Sheets::Sheet sheet;
        Sheets::readText(bytes, Sheets::Encoding::Detect, &sheet);
        QCOMPARE(sheet.encoding, encoding);
        QCOMPARE(sheet.rows, rows);
    }

    // Text that reads as UTF-8 by accident is read as the user says.
    void encodingOverride()
    {
        const QByteArray bytes = QStringEncoder("GB18030").encode(QStringLiteral("张三"));
        Sheets::Encoding encoding {};
        QVERIFY(Sheets::encodingFromName(QStringLiteral("GBK"), &encoding));
        QVERIFY(!Sheets::encodingFromName(QStringLiteral("big5"), &encoding));
        Sheets::Sheet sheet;
        Sheets::readText(bytes, Sheets::Encoding::Gb18030, &sheet);
        QCOMPARE(sheet.rows, (Rows { { "张三" } }));
        Sheets::readText(QByteArray("\xEF\xBB\xBF") + "a", Sheets::Encoding::Gb18030, &sheet);
        QCOMPARE(sheet.encoding, QStringLiteral("GB18030"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("cause");
        QTest::addRow("missing") << "none.xlsx" << QByteArray() << "文件不存在";
        QTest::addRow("not a zip") << "bad.xlsx" << QByteArray("PK no zip") << "不是有效的 .xlsx 工作簿";
        QTest::addRow("not BIFF") << "bad.xls" << QByteArray("text") << "不是有效的 .xls 工作簿";
        QTest::addRow("another kind") << "list.pdf" << QByteArray("%PDF") << "只能读取";
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, cause);
        const QString path = m_dir.filePath(name);
        if (!bytes.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        Sheets::Sheet sheet;
        QString error;
        QVERIFY(!Sheets::read(path, &sheet, &error));
        QVERIFY2(error.startsWith(QStringLiteral("无法读取文件：") + path) && error.contains(cause),
            qPrintable(error));
    }

    void columnNames()
    {
        QCOMPARE(Sheets::columnName(0), QStringLiteral("A"));
        QCOMPARE(Sheets::columnName(25), QStringLiteral("Z"));
        QCOMPARE(Sheets::columnName(26), QStringLiteral("AA"));
        QCOMPARE(Sheets::columnName(27), QStringLiteral("AB"));
    }
};

QTEST_GUILESS_MAIN(TestSheets)
#include "tst_sheets.moc"
