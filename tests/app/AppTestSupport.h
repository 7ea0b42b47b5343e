#pragma once
// Shared by the window tests: a fresh database per test and answers for modal prompts.

#include "app/MainWindow.h"
#include "app/MessageBox.h"
#include "cards/Clock.h"
#include "db/Database.h"
#include "registers/Session.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

inline bool openFreshDatabase(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("CardDbase.db"));
    Db::close();
    QFile::remove(path);
    return Db::open(path);
}

// The main window of "user" with these rights, shown on the tab at tabIndex, with the boxes of
// its start taken. The session is the window's and must outlive it.
inline std::unique_ptr<MainWindow> openMainWindow(
    Session& session, int tabIndex, const QString& rights = QStringLiteral("1"))
{
    session = Session();
    session.loginUser = QStringLiteral("user");
    session.loginRights = rights;
    auto form = std::make_unique<MainWindow>(session);
    form->show();
    form->findChild<QTabWidget*>(QStringLiteral("mpc"))->setCurrentIndex(tabIndex);
    MessageBox::takeRecords();
    return form;
}

// Closes the window of openMainWindow and undoes what a window test sets up: the test clock,
// the recorded boxes and the database.
inline void closeMainWindow(std::unique_ptr<MainWindow>& form)
{
    form.reset();
    Clock::setNowForTesting(QDateTime());
    MessageBox::takeRecords();
    MessageBox::setRecording(false);
    Db::close();
}

// Answers the next password prompt once it runs: types the password and presses "确定", or
// closes the prompt when cancel is set.
inline void answerPasswordPromptLater(const QString& password, bool cancel = false)
{
    QTimer::singleShot(0, [password, cancel] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (cancel) {
            dialog->reject();
            return;
        }
        dialog->findChild<QLineEdit*>(QStringLiteral("spSkinPasswordEdit1"))->setText(password);
        dialog->findChild<QPushButton*>(QStringLiteral("spSkinButton1"))->click();
    });
}

// The control of that name in the window itself, not in one of its dialogs: the dialogs reuse
// the names of the main window's controls.
template <typename T> T* controlOf(QWidget* window, const QString& name)
{
    for (T* found : window->findChildren<T*>(name))
        if (found->window() == window)
            return found;
    qWarning("no control %s", qPrintable(name));
    return nullptr;
}

// Runs act on the next modal dialog once its exec() has shown it; a dialog's exec() blocks the
// test until act closes it.
inline void onNextModal(std::function<void(QDialog*)> act)
{
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY2(dialog, "no modal dialog open");
        act(dialog);
    });
}

inline MessageBox::Record box(const QString& caption, const QString& text)
{
    return MessageBox::Record { caption, text };
}

// Found by QCOMPARE through argument-dependent lookup.
inline char* toString(const MessageBox::Record& record)
{
    return QTest::toString(QStringLiteral("[%1] %2").arg(record.caption, record.text));
}
