/*
 * Runs the report command through the main form, with the output dialog and the preview operated
 * by handlers. Each handler is registered with whenOpen before the step that opens its window,
 * because the click or trigger() that opens it returns only when the window has closed. What a
 * handler sees is either checked inside it or kept in locals that are checked after trigger()
 * returns. The PDF case reads its file back as text with pdftotext.
 */
#include "mainformfixture.h"
#include "modalwindow.h"
#include "qstringprinter.h"
#include "reportoutputdialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace pelu::test {
namespace {

template <typename T> T *childOf(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QString::fromLatin1(name));
    // The ASSERT macros need a function that returns void, so a missing child is only recorded as
    // a failure here and null still goes back.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class ReportCommand : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        startMainForm();
    }
};

TEST_F(ReportCommand, WithoutAConfigurationTheCommandOnlyBeeps)
{
    EXPECT_FALSE(form().action("actReport")->isEnabled());
    // A disabled action ignores trigger(), so it is enabled by hand to reach the command's own
    // check for a configuration.
    form().action("actReport")->setEnabled(true);
    form().action("actReport")->trigger();
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ReportCommand, TheCurrentConfigurationGoesToAPdfFileInTheKeyListsOrder)
{
    // The group 2 key of Ulaz is stored before its group 1 key, so the order in which they were
    // added cannot pass for the order expected on the page. Niko's key belongs to Izlaz and must
    // stay out of the report.
    fillStore({{"Izlaz"}, {"Ulaz", 0, 3, 10, "Glavni ulaz"}}, {{"Ulaz", "F6-000012345678-01", 2, "Ana"},
                                                               {"Izlaz", "00-000000000000-00", 1, "Niko"},
                                                               {"Ulaz", "A1-000000000001-01", 1, "Bora"}});
    settings().last();
    ASSERT_TRUE(form().action("actReport")->isEnabled());
    const QString pdf = m_folder->file("Izvestaj_Ulaz.pdf");
    whenOpen<ReportOutputDialog>([&](ReportOutputDialog *options) {
        EXPECT_EQ(options->windowTitle(), "Output Options");
        EXPECT_TRUE(childOf<QRadioButton>(options, "rbtnPreview")->isChecked());
        auto *fileName = childOf<QLineEdit>(options, "edtFileName");
        // isEnabledTo also counts a disabled container between the field and the dialog.
        EXPECT_FALSE(fileName->isEnabledTo(options));
        childOf<QRadioButton>(options, "rbtnFile")->click();
        EXPECT_EQ(fileName->text(), pdf);
        auto *ok = childOf<QPushButton>(options, "btnOutputOK");
        fileName->clear();
        EXPECT_FALSE(ok->isEnabled()) << "a file needs a name";
        // The name can be chosen in a save dialog.
        m_dialogs->answerFileName(pdf);
        // The answer has to be waiting before this click, which asks for the name and takes the
        // reply at once.
        childOf<QPushButton>(options, "btnFileName")->click();
        const QList<FileDialogRequest> requests = m_dialogs->takeFileRequests();
        EXPECT_EQ(requests.size(), 1);
        // value(0) gives an empty request if none was made, so a wrong count fails the test
        // without an index out of range.
        EXPECT_EQ(requests.value(0).filter, "Adobe Acrobat (PDF) (*.pdf)|*.pdf");
        EXPECT_EQ(fileName->text(), pdf);
        ok->click();
    });
    form().action("actReport")->trigger();

    ASSERT_TRUE(QFileInfo::exists(pdf));
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(page.contains("Glavni ulaz")) << page.toStdString();
    // Only white space may stand between Bora and "2.", so the match proves both the order and the
    // numbering of the two rows.
    EXPECT_TRUE(
        page.contains(QRegularExpression("1\\.\\s+A1-000000000001-01\\s+1\\s+Bora\\s+2\\.\\s+F6-000012345678-01")))
        << page.toStdString();
    EXPECT_FALSE(page.contains("Niko"));
    EXPECT_EQ(m_dialogs->takeBeeps(), 0);
}

TEST_F(ReportCommand, ThePreviewOpensMaximisedAtItsRealSize)
{
    fillStore({{"Ulaz"}}, {{"Ulaz", "F6-000012345678-01", 2, "Ana"}});
    // These starting values match none of the checks at the end, so a preview that never opens
    // fails the test.
    int pages = 0;
    qreal zoom = 0;
    qreal zoomAfterResize = 0;
    QString zoomShown;
    whenOpen<ReportOutputDialog>([&](ReportOutputDialog *options) {
        whenOpen<QPrintPreviewDialog>([&](QPrintPreviewDialog *preview) {
            // The delay lets the event loop show and lay out the preview before its zoom and state
            // are read.
            QTimer::singleShot(50, preview, [&, preview] {
                EXPECT_EQ(preview->windowTitle(), "Report Preview");
                EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
                auto *widget = preview->findChild<QPrintPreviewWidget *>();
                pages = widget->pageCount();
                zoom = widget->zoomFactor();
                if (auto *zoomBox = preview->findChild<QComboBox *>())
                    zoomShown = zoomBox->currentText();
                // No longer fitted to the width: a new size keeps the zoom.
                preview->resize(preview->size() / 2);
                // Delivers the resize now; a preview still fitted to its width would change its
                // zoom here.
                QApplication::processEvents();
                zoomAfterResize = widget->zoomFactor();
                preview->reject();
            });
        });
        childOf<QPushButton>(options, "btnOutputOK")->click();
    });
    form().action("actReport")->trigger();
    EXPECT_EQ(pages, 1);
    EXPECT_DOUBLE_EQ(zoom, 1.0);
    EXPECT_DOUBLE_EQ(zoomAfterResize, 1.0);
    EXPECT_TRUE(QRegularExpression("^100(\\.0)?%$").match(zoomShown).hasMatch()) << zoomShown.toStdString();
}

TEST_F(ReportCommand, CancellingTheOutputOptionsDoesNothing)
{
    fillStore({{"Ulaz"}});
    whenOpen<ReportOutputDialog>([](ReportOutputDialog *options) {
        // The preview is the default output, so a file is chosen first: otherwise a cancel that
        // was ignored would leave no PDF to notice.
        childOf<QRadioButton>(options, "rbtnFile")->click();
        childOf<QPushButton>(options, "btnOutputCancel")->click();
    });
    form().action("actReport")->trigger();
    EXPECT_FALSE(QFileInfo::exists(m_folder->file("Izvestaj_Ulaz.pdf")));
}

} // namespace
} // namespace pelu::test
