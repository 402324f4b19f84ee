// Where a window forces a background colour of its own, its text stays readable in a light and in
// a dark desktop palette.
#include "connectfixture.h"
#include "darkpalette.h"
#include "descriptionmemo.h"
#include "forcedcolour.h"

#include <QAction>
#include <QApplication>
#include <QTreeWidget>

namespace pelu::test {
namespace {

// The contrast ratio that ordinary text needs to be read easily.
constexpr double kReadableContrast = 4.5;

class ForcedColour : public ConnectTest
{
protected:
    void TearDown() override
    {
        ConnectTest::TearDown();
        // The application palette outlives the test, so the one saved when the fixture was built
        // is put back for whatever runs next in the process.
        QApplication::setPalette(m_original);
    }

    const QPalette m_original = QApplication::palette();
};

// Both colours come from the widget's effective palette, so a colour forced on the widget counts
// and one left alone is inherited from the desktop palette.
double textContrast(const QWidget *widget)
{
    const QPalette &palette = widget->palette();
    return contrastRatio(palette.color(QPalette::Base), palette.color(QPalette::Text));
}

TEST(ContrastRatio, RunsFromTheSameColourToBlackOnWhite)
{
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::white, Qt::white), 1);
    // Luminance 1 against 0, each raised by 0.05, gives 1.05 / 0.05 = 21, the top of the scale.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, QColor(118, 118, 118)), 4.54, 0.01) << "the lightest grey that reads";
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::red, Qt::blue), contrastRatio(Qt::blue, Qt::red));
}

TEST_F(ForcedColour, TheEditedDescriptionAndTheConnectionSummaryReadInLightAndDarkPalettes)
{
    fillStore({{"Ulaz", 1, 3, 10, "Glavni ulaz"}});
    // The light case is the palette the application had when the fixture was built; the dark one
    // is made here.
    const struct
    {
        const char *name;
        QPalette palette;
    } palettes[] = {{"light", m_original}, {"dark", darkPalette()}};
    for (const auto &p : palettes) {
        QApplication::setPalette(p.palette);
        QApplication::processEvents(); // the widgets take a new palette from an event
        auto *memo = form().findChild<DescriptionMemo *>("DBMemo");
        form().action("actConfigEditNote")->trigger();
        EXPECT_GE(textContrast(memo), kReadableContrast) << p.name << " palette, description in edit";
        // The edit has to end before the next check, which expects the text colour of the desktop
        // palette and not that of a memo in edit.
        memo->discardEdit();
        EXPECT_EQ(memo->palette().color(QPalette::Text), p.palette.color(QPalette::Text))
            << p.name << ": after the edit the memo takes the desktop's colours again";

        TfrmConnect *window = openConnection();
        ASSERT_NE(window, nullptr);
        auto *tree = window->findChild<QTreeWidget *>("TreeViewIdent");
        // The tree is coloured directly for both access states, so neither depends on what the
        // emulated device answers.
        for (bool accessOpen : {false, true}) {
            window->colourTree(accessOpen);
            EXPECT_GE(textContrast(tree), kReadableContrast) << p.name << " palette, access open " << accessOpen;
        }
        // Closed so that the next palette starts from a newly issued connect command.
        window->close();
    }
}

} // namespace
} // namespace pelu::test
