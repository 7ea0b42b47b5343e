// liftcard-cli against liftcard-sim over a real pseudo-terminal: a card written with
// write-image reads back as the write prepared it; a wrong key, a missing card and a missing
// port give their result texts.

#include "IssuerSimProcess.h"
#include "SimCard.h"
#include "cards/WritePreparation.h"

#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

namespace {

// LC_BINARY_DIR comes from the build, so both programs are run from the build tree.
const QString kSim = QStringLiteral(LC_BINARY_DIR "/sim/liftcard-sim");
const QString kCli = QStringLiteral(LC_BINARY_DIR "/src/cli/liftcard-cli");

// exitCode stays -1 when the process did not start, timed out or did not exit normally.
struct CliRun {
    int exitCode = -1;
    QStringList out;
    QString err;
};

// Writes the input and closes standard input so the CLI sees end of input. It waits at most 10 s
// to start and 20 s to finish, killing a hung process. Output is split into lines with the
// trailing empty one dropped, so a single message compares as a one-element list.
CliRun runCli(const QStringList& args, const QByteArray& input = QByteArray())
{
    QProcess p;
    p.start(kCli, args);
    if (!p.waitForStarted(10000))
        return {};
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    CliRun run;
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (run.out.last().isEmpty())
        run.out.removeLast();
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// The fifteen block lines of an elevator number card (30-digit block 0, check area empty).
CardImage elevatorImage()
{
    CardImage image;
    image.blocks[0] = QStringLiteral("000BFFFE0103050A0F1EFFFFFFFFFF");
    for (int k = 1; k <= 11; ++k)
        image.blocks[k]
            = QStringLiteral("%1").arg(k * 0x01010101u, 8, 16, QLatin1Char('0')).toUpper().repeated(4);
    return image;
}

// The first n lines of a stream's text: a failure's lines go to standard error.
QStringList firstLines(const QString& text, int n)
{
    return text.split(QLatin1Char('\n')).mid(0, n);
}

// One block per line, fifteen lines, the form write-image reads from standard input.
QByteArray linesOf(const CardImage& image)
{
    QByteArray text;
    for (const QString& block : image.blocks)
        text += block.toLatin1() + '\n';
    return text;
}

} // namespace

class TestIssuerEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void writeThenRead();
    void wrongKey();
    void missingCardAndPort();
    void portFailuresGiveTheirReason();
    void issuerGone();
    void liftedCardIsFollowedByTheStacksNext();

private:
    // Sends a command line to the simulator and waits for its acknowledgement.
    void command(const QByteArray& line);
    // The link the simulator creates inside the temporary directory; initTestCase checks that it
    // is a symlink.
    QString port() const { return m_dir.filePath(QStringLiteral("issuer")); }

    // The simulator lives for the whole test case, and QtTest runs the slots in declaration order.
    // writeThenRead therefore sees the blank card, wrongKey places another card, and
    // missingCardAndPort removes it.
    QTemporaryDir m_dir;
    QProcess m_sim;
    QString m_terminal;
};

void TestIssuerEndToEnd::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The simulator fills the reply bytes it owns at random: the program judges none of them.
    m_terminal = startIssuerSim(m_sim, m_dir.filePath(QStringLiteral("card.json")),
        QStringLiteral("A1B2C3D4"), port(), { QStringLiteral("--filler"), QStringLiteral("random") });
    // startIssuerSim returns the terminal path; the path is printed if the check fails.
    QVERIFY2(m_terminal.startsWith(QLatin1String("/dev/")), qPrintable(m_terminal));
    QVERIFY(QFileInfo(port()).isSymLink());
}

void TestIssuerEndToEnd::cleanupTestCase()
{
    // On quit, the simulator must exit with code 0 and remove its link.
    m_sim.write("quit\n");
    QVERIFY(m_sim.waitForFinished(10000));
    QCOMPARE(m_sim.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(port()));
}

void TestIssuerEndToEnd::command(const QByteArray& line)
{
    m_sim.write(line + '\n');
    // Waits for the simulator's acknowledgement line and consumes it, so the next CLI run sees the
    // changed card and no stale line is left behind.
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.canReadLine(), 10000);
    m_sim.readLine();
}

void TestIssuerEndToEnd::writeThenRead()
{
    const CardImage image = elevatorImage();
    const QStringList perCard { QStringLiteral("--port"), port(), QStringLiteral("--key"),
        QStringLiteral("per-card") };
    const CliRun write = runCli(
        QStringList { QStringLiteral("card"), QStringLiteral("write-image"), QStringLiteral("--key-change") }
            + perCard,
        linesOf(image));
    QCOMPARE(write.out, QStringList { QStringLiteral("制作成功！") });
    QCOMPARE(write.exitCode, 0);

    // The blank card's fifth sector read back zeros before the write: counter 0000.
    const CardBlocks prepared = PrepareCardImage(image, CardUid { 0xA1, 0xB2, 0xC3, 0xD4 }, 0, SectorData {});
    QStringList expected { QStringLiteral("串口") + port() + QStringLiteral(":打开成功"),
        QStringLiteral("读卡信息成功！") };
    for (const CardBlock& block : prepared)
        expected << BlockBytesToText(block.data());
    QCOMPARE(expected[2], QStringLiteral("0B00FFFE0103050A0F1EFFFFFFFFFF00"));
    // Blocks 1 to 11 pass through the preparation unchanged.
    for (int k = 1; k <= 11; ++k)
        QCOMPARE(expected[2 + k], image.blocks[k]);

    const CliRun read = runCli(QStringList { QStringLiteral("card"), QStringLiteral("read") } + perCard);
    QCOMPARE(read.out, expected);
    QCOMPARE(read.exitCode, 0);

    // Every change reached the card file at once.
    SimCard saved;
    // The simulator saves the card file on each change. The file then holds block 0 in sector 1
    // and, in sector 5, the key that the key change set.
    QVERIFY(loadSimCard(m_dir.filePath(QStringLiteral("card.json")), saved));
    QCOMPARE(BlockBytesToText(saved.sectors[1].data.data()), expected[2]);
    QCOMPARE(saved.sectors[5].key, (std::array<quint8, 6> { 0xD3, 0xF8, 0x35, 0x82, 0x24, 0xB3 }));
}

void TestIssuerEndToEnd::wrongKey()
{
    // A different UID and one shared key on every sector, so both the CLI's write and its read
    // fail authentication.
    SimCard foreign = SimCard::blank({ 1, 2, 3, 4 }, 1);
    for (SimSector& s : foreign.sectors)
        s.key = { 0x11, 0x22, 0x33, 0x44, 0x55, 0x66 };
    const QString file = m_dir.filePath(QStringLiteral("foreign.json"));
    QVERIFY(saveSimCard(file, foreign));
    command("place " + file.toUtf8());

    const QStringList args { QStringLiteral("card"), QStringLiteral("write-image"), QStringLiteral("--port"),
        port() };
    CliRun run = runCli(args, linesOf(elevatorImage()));
    // Without --key-change the sector writes fail; with it the key check fails first. In both
    // cases standard output is empty, the exit code is 1, and sector 1 stays all zero.
    QCOMPARE(run.out, QStringList());
    QCOMPARE(firstLines(run.err, 1), QStringList { QStringLiteral("信息写入失败！") });
    QCOMPARE(run.exitCode, 1);
    run = runCli(args + QStringList { QStringLiteral("--key-change") }, linesOf(elevatorImage()));
    QCOMPARE(run.out, QStringList());
    QCOMPARE(firstLines(run.err, 1), QStringList { QStringLiteral("IC卡密码校验错误！") });
    QCOMPARE(run.exitCode, 1);
    SimCard after;
    QVERIFY(loadSimCard(file, after));
    QCOMPARE(after.sectors[1].data, SectorData {});

    // A failed read shows no block data.
    run = runCli({ QStringLiteral("card"), QStringLiteral("read"), QStringLiteral("--port"), port() });
    QCOMPARE(run.out, QStringList());
    QCOMPARE(firstLines(run.err, 2),
        (QStringList { QStringLiteral("串口") + port() + QStringLiteral(":打开成功"),
            QStringLiteral("错误：读卡失败！") }));
    QCOMPARE(run.exitCode, 1);
}

void TestIssuerEndToEnd::missingCardAndPort()
{
    // With the card removed, the write reports no card, and the read gives its no-card hint as the
    // second error line after the port line.
    command("remove");
    CliRun run
        = runCli({ QStringLiteral("card"), QStringLiteral("write-image"), QStringLiteral("--port"), port() },
            linesOf(elevatorImage()));
    QCOMPARE(run.out, QStringList());
    QCOMPARE(firstLines(run.err, 1), QStringList { QStringLiteral("未检测到有效IC卡！") });
    QCOMPARE(run.exitCode, 1);
    run = runCli({ QStringLiteral("card"), QStringLiteral("read"), QStringLiteral("--port"), port() });
    QCOMPARE(firstLines(run.err, 2).value(1), QStringLiteral("提示：未检测到IC卡！"));

    // A path that does not exist: the write prints the no-issuer line followed by the reason, and
    // the read prints the open failure, a port warning and then the reason.
    const QString none = m_dir.filePath(QStringLiteral("none"));
    run = runCli({ QStringLiteral("card"), QStringLiteral("write-image"), QStringLiteral("--port"), none },
        linesOf(elevatorImage()));
    QCOMPARE(run.out, QStringList());
    QVERIFY2(run.err.startsWith(QStringLiteral("未检测到读写器！\n串口") + none + QStringLiteral("不存在")),
        qPrintable(run.err));
    run = runCli({ QStringLiteral("card"), QStringLiteral("read"), QStringLiteral("--port"), none });
    QCOMPARE(run.out, QStringList());
    QCOMPARE(firstLines(run.err, 2),
        (QStringList { QStringLiteral("串口") + none + QStringLiteral(":打开失败"),
            QStringLiteral("警告：串口号有误,请检查！") }));
    QVERIFY(
        firstLines(run.err, 3).value(2).startsWith(QStringLiteral("串口") + none + QStringLiteral("不存在")));

    // The scan finds the issuer among the named ports.
    run = runCli(
        { QStringLiteral("scan"), QStringLiteral("--port"), none, QStringLiteral("--port"), port() });
    QCOMPARE(run.out.value(1), QStringLiteral("读写器: ") + port());
    QCOMPARE(run.exitCode, 0);

    // Bad input: a clear message, nothing sent.
    run = runCli({ QStringLiteral("card"), QStringLiteral("write-image"), QStringLiteral("--port"), port() },
        "00GG\n");
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.contains(QStringLiteral("第1行")));
}

void TestIssuerEndToEnd::portFailuresGiveTheirReason()
{
    // Fifteen empty lines serve as the image; each case here fails at the port.
    const auto writeTo = [](const QString& name) {
        return runCli(
            { QStringLiteral("card"), QStringLiteral("write-image"), QStringLiteral("--port"), name },
            QByteArray(15, '\n'));
    };
    QFile regular(m_dir.filePath(QStringLiteral("regular")));
    QVERIFY(regular.open(QIODevice::WriteOnly));
    regular.close();
    // A regular file and a directory each give the not-a-serial-port reason.
    for (const QString& name : { regular.fileName(), m_dir.path() }) {
        const CliRun run = writeTo(name);
        QCOMPARE(run.out, QStringList());
        QVERIFY2(run.err.startsWith(QStringLiteral("未检测到读写器！\n") + name + QStringLiteral("不是串口")),
            qPrintable(run.err));
    }

    // Held by another program: the port is in use.
    QSerialPort holder(port());
    QVERIFY(holder.open(QIODevice::ReadWrite));
    const CliRun run = writeTo(port());
    holder.close();
    QCOMPARE(run.out, QStringList());
    QVERIFY2(run.err.startsWith(
                 QStringLiteral("未检测到读写器！\n串口") + port() + QStringLiteral("正被其他程序使用")),
        qPrintable(run.err));
}

// The simulator is killed and leaves its link behind: the port failure, not "no card".
void TestIssuerEndToEnd::issuerGone()
{
    const QString link = m_dir.filePath(QStringLiteral("gone"));
    QProcess sim;
    sim.start(
        kSim, { QStringLiteral("issuer"), QStringLiteral("--no-card"), QStringLiteral("--link"), link });
    QVERIFY(sim.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), 10000);
    // Killed rather than quit, so the simulator cannot remove its link, which is left dangling.
    sim.kill();
    QVERIFY(sim.waitForFinished(10000));
    QVERIFY(QFileInfo(link).isSymLink());
    // QFileInfo::exists follows the link, so it is true only when a new terminal has taken the
    // same name.
    if (QFileInfo::exists(link))
        QSKIP("another program took the terminal's number at once");

    const CliRun run
        = runCli({ QStringLiteral("card"), QStringLiteral("write-image"), QStringLiteral("--port"), link },
            QByteArray(15, '\n'));
    // Tests running alongside open terminals too: one may have been given the same number
    // while the command ran.
    if (run.exitCode != 1 && QFileInfo::exists(link))
        QSKIP("another program took the terminal's number meanwhile");
    QCOMPARE(run.out, QStringList());
    QCOMPARE(firstLines(run.err, 1), QStringList { QStringLiteral("未检测到读写器！") });
    QCOMPARE(run.exitCode, 1);
}

void TestIssuerEndToEnd::liftedCardIsFollowedByTheStacksNext()
{
    QTemporaryDir stack;
    // The files are saved in reverse name order, so the order of the lifts shows sorting rather
    // than creation order.
    for (const char* name : { "b.json", "a.json" })
        QVERIFY(saveSimCard(stack.filePath(QString::fromLatin1(name)), SimCard::blank({ 1, 2, 3, 4 }, 1)));
    QProcess sim;
    const QString terminal
        = startIssuerSim(sim, m_dir.filePath(QStringLiteral("first.json")), QStringLiteral("0A0B0C0D"),
            m_dir.filePath(QStringLiteral("stacked")), { QStringLiteral("--stack"), stack.path() });
    QVERIFY2(terminal.startsWith(QLatin1String("/dev/")), qPrintable(terminal));
    // The card given lies first; each lift lays the stack's next card in name order, then none.
    QStringList said;
    for (int lift = 0; lift < 3; ++lift) {
        sim.write("lift\n");
        // Each lift should add two lines, the lift and then the next card or the end of the stack.
        // The condition appends whatever has arrived each time it is evaluated.
        const int lines = said.size() + 2;
        QTRY_VERIFY_WITH_TIMEOUT(
            (said += QString::fromUtf8(sim.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)).size()
                >= lines,
            10000);
    }
    QCOMPARE(said,
        (QStringList { QStringLiteral("已取卡"),
            QStringLiteral("已放卡 ") + stack.filePath(QStringLiteral("a.json")), QStringLiteral("已取卡"),
            QStringLiteral("已放卡 ") + stack.filePath(QStringLiteral("b.json")), QStringLiteral("已取卡"),
            QStringLiteral("卡叠已用完") }));
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(TestIssuerEndToEnd)
#include "tst_issuer_end_to_end.moc"
