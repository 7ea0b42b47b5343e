// What liftcard-cli accepts on its command line and on its standard input.

#include "CliRun.h"
#include "db/Database.h"
#include "registers/ElevatorRegister.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fifteen empty blocks with one block of 32 digits first.
QString fifteenLines()
{
    // The first newline ends the line of 32 hex digits, and each of the other fourteen ends an
    // empty line; that makes fifteen lines in all, the count write-image asks for.
    return QStringLiteral("0B00FFDC0AFFFFFFFFFFFFFFFFFFFFFF") + QString(15, QLatin1Char('\n'));
}

} // namespace

class TestCliInput : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Running in the temporary folder means any file a command wrongly creates under a relative
    // name lands where the existence checks look.
    void initTestCase() { QVERIFY(QDir::setCurrent(m_dir.path())); }
    void cleanup() { Db::close(); }

    void optionValuesAreNeverOptions()
    {
        const QString db = m_dir.filePath(QStringLiteral("real.db"));
        QCOMPARE(runCliInProcess({ "db", "init", "--database", db }).status, 0);

        // A value is the word after its option, whatever it looks like.
        CliRun run = runCliInProcess(
            { "elevator", "add", "--num", "6", "--name", "--database", "--database", db, "--public", "-1" });
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // No file was made from the word --database taken as a path.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("--database"))));
        Elevator e;
        QVERIFY(ElevatorRegister::LoadElevator(6, e));
        QCOMPARE(e.name, QStringLiteral("--database"));
        QCOMPARE(e.publicFloor, -1);

        run = runCliInProcess({ "elevator", "list", "--database" });
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.startsWith(QStringLiteral("选项 --database 缺少参数值\n")), qPrintable(run.err));
        run = runCliInProcess({ "elevator", "list", "--colour", "red", "--database", db });
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.startsWith(QStringLiteral("未知选项: --colour\n")), qPrintable(run.err));
        // Neither refused command created CardDbase.db in the working folder.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("CardDbase.db"))));
    }

    // The lines are refused before the port is opened: a port that does not exist never shows.
    void writeImageNeedsFifteenBlockLines_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        // Lines are counted by their newlines: fourteen newlines make fourteen lines, and no input
        // at all makes none.
        QTest::addRow("empty input") << QString() << "块数据应为十五行（实际0行）";
        QTest::addRow("fourteen lines") << QString(14, QLatin1Char('\n')) << "块数据应为十五行（实际14行）";
        QTest::addRow("sixteen lines") << QString(16, QLatin1Char('\n')) << "块数据应为十五行（实际16行）";
        // There are fifteen lines, but the first holds 33 digits, one over the limit.
        QTest::addRow("33 digits") << QString(33, QLatin1Char('F')) + QString(15, QLatin1Char('\n'))
                                   << "第1行不是块数据（至多32个十六进制数字）: "
                + QString(33, QLatin1Char('F'));
        QTest::addRow("not hex") << QStringLiteral("\n00GG") + QString(14, QLatin1Char('\n'))
                                 << "第2行不是块数据（至多32个十六进制数字）: 00GG";
        QTest::addRow("blank in a block") << QStringLiteral("00 11") + QString(15, QLatin1Char('\n'))
                                          << "第1行不是块数据（至多32个十六进制数字）: 00 11";
    }
    void writeImageNeedsFifteenBlockLines()
    {
        QFETCH(QString, input);
        QFETCH(QString, message);
        const CliRun run = runCliInProcess(
            { "card", "write-image", "--port", m_dir.filePath(QStringLiteral("none")) }, input);
        QCOMPARE(run.err, message + QLatin1Char('\n'));
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
    }

    // With valid lines the command gets past the input check and fails at the missing port, giving
    // status 1 and the reader-not-found message.
    void writeImageTakesFifteenLinesToThePort()
    {
        const CliRun run = runCliInProcess(
            { "card", "write-image", "--port", m_dir.filePath(QStringLiteral("none")) }, fifteenLines());
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith(QStringLiteral("未检测到读写器！\n")), qPrintable(run.err));
        QCOMPARE(run.status, 1);
    }

    // Bytes that are no text at all, as the program reads them from its standard input.
    void writeImageRefusesBinaryInput_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addRow("byte-order mark") << QByteArray("\xff\xfe");
        // The length 6 is given because the bytes include a NUL; as the first byte, it would
        // otherwise leave the array empty.
        QTest::addRow("garbage") << QByteArray("\x00\x01\xfe\x80\n\x9c", 6);
    }
    void writeImageRefusesBinaryInput()
    {
        QFETCH(QByteArray, input);
        // This is a real process, so the bytes reach the program's standard input unchanged.
        QProcess cli;
        cli.start(QStringLiteral(LC_BINARY_DIR "/src/cli/liftcard-cli"),
            { QStringLiteral("card"), QStringLiteral("write-image"), QStringLiteral("--port"),
                m_dir.filePath(QStringLiteral("none")) });
        QVERIFY(cli.waitForStarted());
        cli.write(input);
        // Closing the write channel gives the program end of input; without it the command would
        // keep waiting and waitForFinished would time out.
        cli.closeWriteChannel();
        QVERIFY(cli.waitForFinished());
        QCOMPARE(cli.exitCode(), 2);
        QVERIFY(cli.readAllStandardOutput().isEmpty());
        QVERIFY(!cli.readAllStandardError().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCliInput)
#include "tst_cli_input.moc"
