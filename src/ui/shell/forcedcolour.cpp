#include "forcedcolour.h"

#include <QColor>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace pelu {

namespace {

// The share of light a colour gives off, of what white gives: its sRGB channels made linear and
// weighted by the eye's sensitivity to each.
double relativeLuminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

} // namespace

double contrastRatio(const QColor &first, const QColor &second)
{
    const double a = relativeLuminance(first) + 0.05;
    const double b = relativeLuminance(second) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

void forceBackground(QWidget *widget, const QColor &background)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Text,
                     contrastRatio(background, black) >= contrastRatio(background, white) ? black : white);
    widget->setPalette(palette);
}

} // namespace pelu
