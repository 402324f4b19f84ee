/*
 * Tests the real message boxes with nobody there to answer them. A box blocks its caller, so a
 * test first queues a zero timer; it fires in the box's own event loop, looks at the box and
 * presses Enter, and only then does the call return.
 */
#include "childwindow.h"
#include "qtdialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace pelu {
namespace {

TEST(QtDialogs, FileFiltersBecomeQtNameFilters)
{
    // Descriptions and patterns alternate between the bars. A pattern the description already
    // shows is not added again, semicolons become spaces, and a description without a pattern
    // gives no filter.
    const struct
    {
        const char *filter;
        QStringList nameFilters;
    } cases[] = {
        {"PELU konfiguracija (*.puc)|*.puc|All files (*.*)|*.*", {"PELU konfiguracija (*.puc)", "All files (*.*)"}},
        {"Tekst|*.txt;*.log", {"Tekst (*.txt *.log)"}},
        {"", {}},
        {"Bez uzorka", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QtDialogs::nameFilters(c.filter), c.nameFilters) << c.filter;
}

// Presses Enter in the question box that the next call opens.
void pressEnterInTheNextBox()
{
    QTimer::singleShot(0, [] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(qobject_cast<QMessageBox *>(box), nullptr);
        QTest::keyClick(box, Qt::Key_Return);
    });
}

TEST(QtDialogs, EnterGivesTheQuestionsDefaultAnswer)
{
    QtDialogs dialogs;
    pressEnterInTheNextBox();
    EXPECT_TRUE(dialogs.confirm(QStringLiteral("Da li ste sigurni?")));
    pressEnterInTheNextBox();
    // The question is the same as before, so only the default button can make the answer differ.
    EXPECT_FALSE(dialogs.confirmDefaultNo(QStringLiteral("Da li ste sigurni?")));
}

// A box stands over the window a command just opened, also while the window manager still has its
// opener active.
TEST(QtDialogs, ABoxStandsOverTheWindowOpenedLast)
{
    QWidget opener;
    opener.show();
    auto *window = new QWidget;
    showChildWindow(window, &opener);
    // Makes the opener active again, so that taking the active window as parent would give the
    // wrong one.
    QApplication::setActiveWindow(&opener);
    QWidget *parent = nullptr;
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        // Read while the box is open and compared after the call; if the timer never ran, the null
        // parent fails the comparison.
        parent = box->parentWidget();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QtDialogs().message(Dialogs::Kind::Warning, QStringLiteral("Poruka"));
    EXPECT_EQ(parent, window);
    window->close();
}

} // namespace
} // namespace pelu
