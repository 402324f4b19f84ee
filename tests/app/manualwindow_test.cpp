#include "mainformfixture.h"
#include "manualwindow.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

namespace pelu::test {
namespace {

using Manual = MainFormTest;

// Every anchor name and picture of a document.
void collect(const QTextDocument &document, QStringList &anchors, QStringList &pictures)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            anchors << format.anchorNames();
            if (format.isImageFormat())
                pictures << format.toImageFormat().name();
        }
    }
}

TEST_F(Manual, F1AndTheHelpMenuOpenOneManualWhoseContentsAndPicturesAreAllThere)
{
    startMainForm();
    form().show();
    QAction *manual = form().action("actHelpManual");
    EXPECT_EQ(manual->shortcut(), QKeySequence(Qt::Key_F1));
    QMenu *help = form().menuBar()->actions().last()->menu();
    EXPECT_TRUE(help->actions().contains(manual));

    // F1 reaches the manual from a window other than the main one too.
    form().action("actConfigNew")->trigger();
    QWidget *other = openWindow("frmNewConfig");
    ASSERT_NE(other, nullptr);
    QApplication::setActiveWindow(other);
    QTest::keyClick(other, Qt::Key_F1);
    QWidget *window = openWindow("frmManual");
    ASSERT_NE(window, nullptr);
    manual->trigger();
    int shown = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        shown += top->objectName() == QLatin1String("frmManual") && top->isVisible();
    EXPECT_EQ(shown, 1);

    auto *contents = window->findChild<QListWidget *>("lstManualContents");
    auto *browser = window->findChild<QTextBrowser *>("txtManual");
    QStringList anchors, pictures;
    collect(*browser->document(), anchors, pictures);
    ASSERT_GE(contents->count(), 2);
    for (int row = 0; row < contents->count(); ++row)
        EXPECT_TRUE(anchors.contains(contents->item(row)->data(Qt::UserRole).toString()))
            << contents->item(row)->text().toStdString();
    EXPECT_FALSE(pictures.isEmpty());
    for (const QString &picture : pictures) {
        const QVariant image = browser->document()->resource(QTextDocument::ImageResource, QUrl(picture));
        EXPECT_TRUE(image.isValid() && !image.value<QImage>().isNull()) << picture.toStdString();
    }
}

// The manual opens at the window's part from F1, at its very beginning from the Help menu, also the
// first time, when its contents list takes a current section as it shows.
TEST_F(Manual, OpensScrolledToTheWindowsPartOrItsBeginning)
{
    startMainForm();
    form().show();
    for (const bool fromWindow : {true, false}) {
        SCOPED_TRACE(fromWindow ? "F1 in a window" : "the Help menu");
        if (fromWindow) {
            form().action("actConfigNew")->trigger();
            QWidget *window = openWindow("frmNewConfig");
            ASSERT_NE(window, nullptr);
            QApplication::setActiveWindow(window);
            QTest::keyClick(window, Qt::Key_F1);
        } else {
            form().action("actHelpManual")->trigger();
        }
        const QPointer<ManualWindow> manual = qobject_cast<ManualWindow *>(openWindow("frmManual"));
        ASSERT_NE(manual, nullptr);
        auto *browser = manual->findChild<QTextBrowser *>("txtManual");
        QTest::qWait(200); // the page is laid out in steps from the event loop
        if (fromWindow) {
            EXPECT_EQ(manual->shownSection(), "frmNewConfig");
            // The paragraph at the top of the view is the window's.
            const QTextBlock top = browser->cursorForPosition(QPoint(4, 4)).block();
            EXPECT_TRUE(top.charFormat().anchorNames().contains("frmNewConfig")) << top.text().left(60).toStdString();
        } else {
            EXPECT_EQ(browser->verticalScrollBar()->value(), 0);
        }
        manual->close();
        closeCommandWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// F1 in a message box opens the manual at the part of the window the box stands over, and the
// manual then takes the keyboard from the box until it closes.
TEST_F(Manual, F1InAMessageBoxOpensTheManualAtItsWindowsPartOverTheBox)
{
    startMainForm();
    form().show();
    form().action("actConfigNew")->trigger();
    QWidget *window = openWindow("frmNewConfig");
    ASSERT_NE(window, nullptr);
    QApplication::setActiveWindow(window);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("PELU-20USB"), QStringLiteral("Poruka"), QMessageBox::Ok,
                    window);
    QPointer<ManualWindow> manual;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        QTest::keyClick(&box, Qt::Key_F1);
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *shown = qobject_cast<ManualWindow *>(top); shown && shown->isVisible())
                manual = shown;
        opened = manual;
        if (manual) {
            EXPECT_EQ(manual->shownSection(), "frmNewConfig");
            EXPECT_TRUE(manual->isModal()) << "a box under it would keep the keyboard from it";
            QTest::keyClick(manual, Qt::Key_Escape);
        }
        box.accept();
    });
    box.exec();
    EXPECT_TRUE(opened) << "F1 in the box opens no manual";
    EXPECT_TRUE(manual.isNull() || !manual->isVisible()) << "Escape closes it";
}

} // namespace
} // namespace pelu::test
