/*
 * Exercises the backup, restore and about buttons of the main window's local settings tab, and the
 * backup made automatically at the start. Each test opens a fresh database holding one elevator,
 * "A栋", and the account "user" with password "pw"; "user" is the login name openMainWindow uses.
 * Backups land in a backups folder beside the database, named from the test clock, as
 * CardDbase-20261213-090000.db shows. Password prompts are answered by a timer set before the
 * click that opens them, and message boxes are recorded rather than shown.
 */
#include "AppTestSupport.h"

#include "app/AdminCheck.h"
#include "app/BackupPanel.h"
#include "app/ElevatorTab.h"
#include "app/FileDialog.h"
#include "db/Accounts.h"
#include "db/Settings.h"

#include <QSpinBox>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTreeWidget>

namespace {

const QString kNotice = QStringLiteral("提示");

// Inserts one elevator row straight into controlinfo; if the insert fails, QVERIFY marks the
// current test failed.
void addElevator(const QString& number, const QString& name)
{
    QSqlQuery q(Db::connection());
    QVERIFY(Db::run(q, QStringLiteral("INSERT INTO controlinfo (ControlNo, ControlName) VALUES (?, ?)"),
        { number, name }, QStringLiteral("写入失败")));
}

} // namespace

class TestBackupPanel : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Session m_session;
    std::unique_ptr<MainWindow> m_form;

    // Goes through controlOf, so a dialog that reuses a control name is never picked in place of
    // the window's own control.
    template <typename T> T* control(const char* name)
    {
        return controlOf<T>(m_form.get(), QString::fromLatin1(name));
    }
    void click(const char* name) { control<QPushButton>(name)->click(); }
    // The names in the elevator list's first column, top to bottom.
    QStringList elevatorList()
    {
        QStringList names;
        auto* list = control<QTreeWidget>("devinfolist");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            names << list->topLevelItem(i)->text(0);
        return names;
    }

private slots:
    void init()
    {
        QVERIFY(openFreshDatabase(m_dir));
        // The temporary folder lives as long as the test object, so without this the backups of an
        // earlier test would still be there.
        QDir(m_dir.filePath(QStringLiteral("backups"))).removeRecursively();
        MessageBox::setRecording(true);
        // The same login name openMainWindow uses, with the password the prompts answer with.
        QCOMPARE(Accounts::create(QStringLiteral("user"), QStringLiteral("pw"), QStringLiteral("1")),
            Accounts::CreateResult::Created);
        QVERIFY(Settings::setBackupsKept(0)); // no daily backup beside these
        addElevator(QStringLiteral("1"), QStringLiteral("A栋"));
    }

    void cleanup() { closeMainWindow(m_form); }

    // The first start of the day backs the database up once the window has settled.
    void dailyBackupAfterTheStart()
    {
        QVERIFY(Settings::setBackupsKept(30));
        // The clock fixes the daily backup's name: 13 December 2026 at 08:00:00 gives
        // CardDbase-20261213-080000.db.
        Clock::setNowForTesting(QDateTime(QDate(2026, 12, 13), QTime(8, 0, 0)));
        m_form = openMainWindow(m_session, MainWindow::OwnerIndex);
        const QString daily = m_dir.filePath(QStringLiteral("backups/CardDbase-20261213-080000.db"));
        // The file is not there right after opening; it appears later, and the test waits up to 15
        // seconds for it.
        QVERIFY(!QFile::exists(daily));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(daily), 15000);
        QTRY_COMPARE(m_form->statusBar()->currentMessage(), QStringLiteral("已自动备份数据库到 ") + daily);
        QVERIFY(MessageBox::takeRecords().isEmpty());
    }

    // An operator is refused, an administrator needs his password; "关于" is for everyone.
    void guardedForAdministrators()
    {
        m_form = openMainWindow(m_session, MainWindow::LocalSettingsIndex, QStringLiteral("0"));
        click("backupDatabase");
        click("restoreDatabase");
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record>({ box(kNotice, noRightsText()), box(kNotice, noRightsText()) }));
        click("aboutButton");
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> { box(QStringLiteral("关于"), BackupPanel::aboutText()) });
        QVERIFY(BackupPanel::aboutText().contains(QStringLiteral(LIFTCARD_VERSION)));
        QVERIFY(BackupPanel::aboutText().contains(m_dir.filePath(QStringLiteral("CardDbase.db"))));
        closeMainWindow(m_form);

        // closeMainWindow also closed the database and stopped recording, so both are restored
        // before the administrator half.
        QVERIFY(Db::open(m_dir.filePath(QStringLiteral("CardDbase.db"))));
        MessageBox::setRecording(true);
        m_form = openMainWindow(m_session, MainWindow::LocalSettingsIndex);
        // The prompt is answered with a wrong password, so nothing is backed up and no backups
        // folder is created.
        answerPasswordPromptLater(QStringLiteral("wrong"));
        click("backupDatabase");
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> { box(kNotice, QStringLiteral("密码错误，您没有权限操作!")) });
        QVERIFY(!QDir(m_dir.filePath(QStringLiteral("backups"))).exists());
    }

    // A backup, a change, the restore of the backup: the lists show the file restored.
    void backupThenRestore()
    {
        Clock::setNowForTesting(QDateTime(QDate(2026, 12, 13), QTime(9, 0, 0)));
        m_form = openMainWindow(m_session, MainWindow::LocalSettingsIndex);
        // Shows the 0 stored in init, so no daily backup is made beside the one taken here.
        QCOMPARE(control<QSpinBox>("backupsKeptEdit")->value(), 0);
        const QString backup = m_dir.filePath(QStringLiteral("backups/CardDbase-20261213-090000.db"));
        // The answer must be scheduled before the click, because the prompt that the click opens
        // blocks until it is answered.
        answerPasswordPromptLater(QStringLiteral("pw"));
        click("backupDatabase");
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> { box(kNotice, QStringLiteral("数据库已备份到：\n") + backup) });

        addElevator(QStringLiteral("2"), QStringLiteral("B栋"));
        // refresh reloads the tab so that the list includes B栋 before the restore.
        m_form->findChild<ElevatorTab*>()->refresh();
        QCOMPARE(elevatorList(), QStringList({ QStringLiteral("A栋"), QStringLiteral("B栋") }));

        // A file that is no card database is refused before the question.
        const QString notes = m_dir.filePath(QStringLiteral("notes.txt"));
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("A栋 B栋\n");
        file.close();
        answerPasswordPromptLater(QStringLiteral("pw"));
        // The file dialog returns this name instead of asking.
        FileDialog::setNextFileName(notes);
        click("restoreDatabase");
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> {
                box(QStringLiteral("警告"), notes + QStringLiteral(" 不是数据库文件\n未恢复数据库。")) });

        // Moving the clock five minutes gives the backup taken before the restore its own name,
        // 090500, beside the 090000 backup.
        Clock::setNowForTesting(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 0)));
        answerPasswordPromptLater(QStringLiteral("pw"));
        FileDialog::setNextFileName(backup);
        // Answers Yes to the confirmation question that the restore asks.
        MessageBox::setNextAnswer(MessageBox::Yes);
        click("restoreDatabase");
        const QString before = m_dir.filePath(QStringLiteral("backups/CardDbase-20261213-090500.db"));
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record>(
                { box(kNotice,
                      QStringLiteral("将用 %1 替换当前数据库，替换前先备份当前数据库。确定恢复吗?")
                          .arg(backup)),
                    box(kNotice, QStringLiteral("数据库已恢复。\n恢复前的数据库已备份到：\n") + before) }));
        // Only A栋 is listed, as in the backup, although the test itself calls no refresh after the
        // restore.
        QCOMPARE(elevatorList(), QStringList { QStringLiteral("A栋") });
        QVERIFY(QFile::exists(before));
    }
};

QTEST_MAIN(TestBackupPanel)
#include "tst_backup_panel.moc"
