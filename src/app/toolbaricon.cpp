#include "toolbaricon.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>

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
        QPixmap result = QPixmap::fromImage(mode == QIcon::Disabled ? fadedImage(fitted) : fitted);
        result.setDevicePixelRatio(scale);
        return result;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, painter->device()->devicePixelRatioF()));
    }

private:
    QIcon m_source;
    QSize m_size;
};

} // namespace

QIcon toolbarIcon(const QIcon &source, const QSize &size)
{
    return QIcon(new ToolbarIconEngine(source, size));
}

} // namespace pelu
