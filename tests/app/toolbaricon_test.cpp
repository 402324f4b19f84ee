// Every icon of the main window's toolbar and menus is seen against its background, in a light and
// in a dark desktop palette.
#include "darkpalette.h"
#include "forcedcolour.h"
#include "mainformfixture.h"

#include <QAction>
#include <QApplication>
#include <QImage>

namespace pelu::test {
namespace {

// The contrast a graphic's parts need against what is around them.
constexpr double kGraphicContrast = 3.0;

// An icon's shape is told from its background by its outline: the drawn pixels (at least half opaque)
// beside one that is clear or nearly so, at the edge of the picture too. Each is taken in the colour it
// is drawn in, before its smoothing blends it into the background. The share of the outline that
// stands at the contrast a graphic needs.
double outlineShareThatStandsOut(const QImage &picture, const QColor &background)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const auto drawn = [&](int x, int y) { return image.rect().contains(x, y) && qAlpha(image.pixel(x, y)) >= 128; };
    int outline = 0;
    int standingOut = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!drawn(x, y) || (drawn(x - 1, y) && drawn(x + 1, y) && drawn(x, y - 1) && drawn(x, y + 1)))
                continue;
            ++outline;
            const QRgb pixel = image.pixel(x, y);
            standingOut +=
                contrastRatio(QColor(qRed(pixel), qGreen(pixel), qBlue(pixel)), background) >= kGraphicContrast;
        }
    }
    return outline == 0 ? 0 : double(standingOut) / outline;
}

class ToolbarIconContrast : public MainFormTest
{
protected:
    void TearDown() override
    {
        MainFormTest::TearDown();
        QApplication::setPalette(m_original);
    }

    const QPalette m_original = QApplication::palette();
};

// A toolbar's or a menu's icon is seen on the window's, a button's or a list's background.
constexpr QPalette::ColorRole kBackgrounds[] = {QPalette::Window, QPalette::Button, QPalette::Base};
// At most a tenth of an outline may be smoothing or a detail of its own colour.
constexpr double kOutlineShare = 0.9;

TEST_F(ToolbarIconContrast, EveryIconStandsOutInLightAndDarkPalettes)
{
    startMainForm();
    // The measure tells the fault: the drawing as it is, made for a light desktop, vanishes on a dark one.
    const QImage drawing = QIcon(":/icons/device-restore.svg").pixmap(QSize(24, 24)).toImage();
    EXPECT_LT(outlineShareThatStandsOut(drawing, darkPalette().color(QPalette::Window)), 0.5);
    EXPECT_GE(outlineShareThatStandsOut(drawing, m_original.color(QPalette::Window)), kOutlineShare);

    const struct
    {
        const char *name;
        QPalette palette;
    } palettes[] = {{"light", m_original}, {"dark", darkPalette()}};
    int icons = 0;
    for (const auto &p : palettes) {
        QApplication::setPalette(p.palette);
        for (QAction *action : form().findChildren<QAction *>()) {
            if (action->icon().isNull())
                continue;
            ++icons;
            for (QPalette::ColorRole role : kBackgrounds) {
                for (qreal scale : {1.0, 2.0}) {
                    const QImage image = action->icon().pixmap(QSize(24, 24), scale).toImage();
                    EXPECT_GE(outlineShareThatStandsOut(image, p.palette.color(role)), kOutlineShare)
                        << p.name << " " << action->objectName().toStdString() << " on "
                        << p.palette.color(role).name().toStdString() << " at " << scale;
                }
            }
        }
    }
    EXPECT_GT(icons, 0);
}

} // namespace
} // namespace pelu::test
