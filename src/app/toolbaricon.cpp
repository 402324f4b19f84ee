#include "toolbaricon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace pelu {

namespace {

// What is left of a disabled image's opacity: the style's own greying leaves dark images nearly as
// dark as enabled ones.
constexpr qreal kDisabledOpacity = 0.3;

// The icon's image fitted to size (one that only has smaller images is scaled up) and centred on a
// transparent image of exactly size.
QImage fittedImage(const QIcon &source, const QSize &size)
{
    const QImage image = source.pixmap(size).toImage().scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage fitted(size, QImage::Format_ARGB32_Premultiplied);
    fitted.fill(Qt::transparent);
    QPainter painter(&fitted);
    painter.drawImage((size.width() - image.width()) / 2, (size.height() - image.height()) / 2, image);
    return fitted;
}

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

} // namespace

QIcon toolbarIcon(const QIcon &source, const QSize &size)
{
    const QImage image = fittedImage(source, size);
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(fadedImage(image)), QIcon::Disabled);
    return icon;
}

} // namespace pelu
