// The message box as the operator sees it.

#include "app/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QtTest>

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    // A short text must not leave the caption cut in the title bar ("制…").
    void wideEnoughForItsCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("yesNo");
        QTest::addRow("card result") << QStringLiteral("制卡提示") << false;
        QTest::addRow("question") << QStringLiteral("提示") << true;
    }

    void wideEnoughForItsCaption()
    {
        QFETCH(QString, caption);
        QFETCH(bool, yesNo);
        const auto box = MessageBox::createBox(
            nullptr, MessageBox::Icon::Information, caption, QStringLiteral("好"), yesNo);
        box->show();
        // Room for the caption and for the title bar's icon and buttons beside it.
        const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
        QVERIFY(box->width() >= title.horizontalAdvance(caption) + 150);
        QCOMPARE(box->buttons().size(), yesNo ? 2 : 1);
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_message_box.moc"
