#include "transfergauge.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <algorithm>

namespace pelu {

TransferGauge::TransferGauge(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Qt no longer clears the background before paintEvent, so paintEvent must cover every pixel
    // itself: the inner fill and the four border lines do that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TransferGauge::setValue(int value)
{
    value = std::clamp(value, 0, 100);
    if (value == m_value)
        return;
    m_value = value;
    // repaint() paints before it returns, whereas update() would wait for an event loop that may
    // not be running.
    repaint();
}

QSize TransferGauge::sizeHint() const
{
    return {200, fontMetrics().height() + 8};
}

void TransferGauge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colours = palette();
    const QRect frame = rect();
    const QRect inside = frame.adjusted(1, 1, -1, -1);
    // The whole of it, frame too: at a scale of 2 the frame's lines cover only half of its pixels.
    painter.fillRect(frame, isEnabled() ? colours.base() : colours.button());
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawLine(frame.topLeft(), frame.topRight());
    painter.drawLine(frame.topLeft(), frame.bottomLeft());
    painter.setPen(colours.color(QPalette::Light));
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomRight());

    const QRect done(inside.topLeft(), QSize(inside.width() * m_value / 100, inside.height()));
    painter.fillRect(done, colours.highlight());
    // The percentage reads in the highlighted text colour where it lies over the part done.
    const QString text = QString::number(m_value) + u'%';
    painter.setPen(colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(inside, Qt::AlignCenter, text);
    painter.setClipRect(done);
    painter.setPen(colours.color(QPalette::HighlightedText));
    painter.drawText(inside, Qt::AlignCenter, text);
}

TransferGauge *addTransferGauge(QBoxLayout *layout, const QString &label, const QString &objectName)
{
    auto *gauge = new TransferGauge;
    gauge->setObjectName(objectName);
    auto *caption = new QLabel(label);
    caption->setBuddy(gauge);
    layout->addWidget(caption);
    layout->addWidget(gauge);
    return gauge;
}

} // namespace pelu
