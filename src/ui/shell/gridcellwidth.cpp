/*
 * Measures text in the grid's own font, so that a cell can be made wide enough for it.
 */
#include "gridcellwidth.h"

#include <QFontMetricsF>
#include <QStyle>
#include <QTableView>
#include <QtMath>

namespace pelu {

int gridCellWidth(const QTableView *grid, const QString &text)
{
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    // Rounded up, since a lost fraction could cut the text: an advance of 40.2 with a margin of 3
    // gives 41 + 6 + 1 = 48.
    return qCeil(QFontMetricsF(grid->font()).horizontalAdvance(text)) + 2 * margin + 1;
}

QString widestDigitsText(const QTableView *grid, const QString &pattern)
{
    const QFontMetricsF metrics(grid->font());
    QChar widest = QLatin1Char('0');
    for (const QChar digit : QStringLiteral("0123456789ABCDEF")) {
        if (metrics.horizontalAdvance(digit) > metrics.horizontalAdvance(widest))
            widest = digit;
    }
    return QString(pattern).replace(QLatin1Char('0'), widest);
}

} // namespace pelu
