#include "toolbaricon.h"

#include "forcedcolour.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <algorithm>

namespace pelu {

namespace {

// What is left of a disabled image's opacity: the style's own greying leaves dark images nearly as
// dark as enabled ones.
constexpr qreal kDisabledOpacity = 0.3;

QImage fadedImage(const QImage &image)
{
    QImage faded = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < faded.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(faded.scanLine(y));
        for (int x = 0; x < faded.width(); ++x) {
            const int grey = qGray(line[x]);
            line[x] = qRgba(grey, grey, grey, qRound(qAlpha(line[x]) * kDisabledOpacity));
        }
    }
    return faded;
}

// The contrast a graphic's parts need against what is around them.
constexpr double kGraphicContrast = 3.0;
// What a lifted colour is given: a little above the need, so that its smoothed edges keep it too.
constexpr double kLiftedContrast = 3.5;

bool isDark(const QColor &colour)
{
    return contrastRatio(colour, Qt::white) > contrastRatio(colour, Qt::black);
}

// The dark ones of the backgrounds an icon is drawn on: a toolbar or a button, a menu or a list.
QList<QColor> darkBackgrounds(const QPalette &palette)
{
    QList<QColor> dark;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
        if (isDark(palette.color(role)))
            dark << palette.color(role);
    return dark;
}

double leastContrast(const QColor &colour, const QList<QColor> &backgrounds)
{
    double least = 21;
    for (const QColor &background : backgrounds)
        least = std::min(least, contrastRatio(colour, background));
    return least;
}

// The colour made lighter, its hue and saturation kept, until it stands out against every background.
QColor lifted(const QColor &colour, const QList<QColor> &backgrounds)
{
    int low = colour.lightness();
    int high = 255;
    while (low < high) {
        const int middle = (low + high) / 2;
        const QColor tried = QColor::fromHsl(colour.hslHue(), colour.hslSaturation(), middle);
        if (leastContrast(tried, backgrounds) >= kLiftedContrast)
            high = middle;
        else
            low = middle + 1;
    }
    return QColor::fromHsl(colour.hslHue(), colour.hslSaturation(), low);
}

// The drawings are made for a light desktop: on a dark one their dark outlines and bodies would vanish,
// so each colour that stands under the contrast a graphic needs against a dark background is lifted.
void liftForDarkBackgrounds(QImage &image, const QList<QColor> &backgrounds)
{
    QHash<QRgb, QRgb> liftedColours;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = line[x] | 0xff000000;
            auto found = liftedColours.find(colour);
            if (found == liftedColours.end()) {
                const QColor drawn = QColor::fromRgb(colour);
                found = liftedColours.insert(colour, leastContrast(drawn, backgrounds) < kGraphicContrast
                                                         ? lifted(drawn, backgrounds).rgb()
                                                         : colour);
            }
            line[x] = (*found & 0x00ffffff) | (line[x] & 0xff000000);
        }
    }
}

// Draws the source afresh for each size and scale asked for, fitted to the button's size and centred.
class ToolbarIconEngine : public QIconEngine
{
public:
    ToolbarIconEngine(const QIcon &source, const QSize &size) : m_source(source), m_size(size) {}

    QIconEngine *clone() const override { return new ToolbarIconEngine(m_source, m_size); }
    QSize actualSize(const QSize &, QIcon::Mode, QIcon::State) override { return m_size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {m_size}; }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1);
    }

    QPixmap scaledPixmap(const QSize &, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        const QSize pixels = (QSizeF(m_size) * scale).toSize();
        const QPalette palette = QGuiApplication::palette();
        if (palette.cacheKey() != m_drawnForPalette) {
            m_drawn.clear();
            m_drawnForPalette = palette.cacheKey();
        }
        const QString key =
            QStringLiteral("%1 %2 %3 %4").arg(pixels.width()).arg(pixels.height()).arg(int(mode)).arg(int(state));
        if (const auto found = m_drawn.constFind(key); found != m_drawn.cend())
            return *found;
        QImage fitted(pixels, QImage::Format_ARGB32_Premultiplied);
        fitted.fill(Qt::transparent);
        {
            QImage drawn = m_source.pixmap(m_size, scale, QIcon::Normal, state)
                               .toImage()
                               .scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            drawn.setDevicePixelRatio(1); // pixel for pixel on the fitted image
            QPainter painter(&fitted);
            painter.drawImage((pixels.width() - drawn.width()) / 2, (pixels.height() - drawn.height()) / 2, drawn);
        }
        fitted.convertTo(QImage::Format_ARGB32);
        if (const QList<QColor> backgrounds = darkBackgrounds(palette); !backgrounds.isEmpty())
            liftForDarkBackgrounds(fitted, backgrounds);
        QPixmap result = QPixmap::fromImage(mode == QIcon::Disabled ? fadedImage(fitted) : fitted);
        result.setDevicePixelRatio(scale);
        m_drawn.insert(key, result);
        return result;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, painter->device()->devicePixelRatioF()));
    }

private:
    QIcon m_source;
    QSize m_size;
    // What was drawn for the desktop's palette, by pixel size, mode and state: a toolbar is painted often.
    QHash<QString, QPixmap> m_drawn;
    qint64 m_drawnForPalette = 0;
};

} // namespace

QIcon toolbarIcon(const QIcon &source, const QSize &size)
{
    return QIcon(new ToolbarIconEngine(source, size));
}

} // namespace pelu
