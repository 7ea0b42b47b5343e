#pragma once
// Shared by the window tests: a fresh database per test and answers for modal prompts.

#include "app/MessageBox.h"
#include "db/Database.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

inline bool openFreshDatabase(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("CardDbase.db"));
    Db::close();
    QFile::remove(path);
    return Db::open(path);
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

inline MessageBox::Record box(const QString& caption, const QString& text)
{
    return MessageBox::Record { caption, text };
}

// Found by QCOMPARE through argument-dependent lookup.
inline char* toString(const MessageBox::Record& record)
{
    return QTest::toString(QStringLiteral("[%1] %2").arg(record.caption, record.text));
}
