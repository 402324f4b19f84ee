/*
 * Draws a report already laid out in millimetres onto a paged device, or into a PDF held in
 * memory. paintReport opens the painter, starts the pages and lets a PagePainter visit each
 * operation in order, so later ones cover earlier ones; reportPdf runs the same path on a PDF
 * writer. A PagePainter lasts for one page, and with it the memory of the font last set.
 */
#include "reportpainter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace pelu {

namespace {

constexpr double MillimetresPerInch = 25.4;
constexpr double PenWidthMillimetres = 0.2;

QFont fontOf(const ReportFont &font)
{
    QFont result;
    // The second family is the fallback where the first is not installed.
    result.setFamilies({font.family, QStringLiteral("Liberation Sans")});
    result.setPointSize(font.pointSize);
    result.setBold(font.bold);
    return result;
}

// Draws the operations of one page, millimetres scaled to the device's pixels.
class PagePainter
{
public:
    PagePainter(QPainter &painter, const QPaintDevice &device)
        : m_painter(painter), m_scaleX(device.logicalDpiX() / MillimetresPerInch),
          m_scaleY(device.logicalDpiY() / MillimetresPerInch)
    {
        // At 1200 dots per inch a millimetre is about 47.2 pixels, which makes this pen about 9.4
        // pixels wide. It outlines rectangles and draws lines and text alike.
        m_painter.setPen(QPen(Qt::black, PenWidthMillimetres * m_scaleX));
    }

    void operator()(const ReportRectangle &rectangle)
    {
        m_painter.setBrush(QColor::fromRgb(rectangle.fill));
        m_painter.drawRect(QRectF(pixels(rectangle.topLeft), pixels(rectangle.bottomRight)));
    }
    void operator()(const ReportLine &line) { m_painter.drawLine(pixels(line.from), pixels(line.to)); }
    void operator()(const ReportText &text)
    {
        // Sets the font again just when it differs from the last one, as neighbouring texts often
        // share theirs.
        if (!m_font || *m_font != text.font) {
            m_font = text.font;
            m_painter.setFont(fontOf(text.font));
        }
        // Without a positive width there is no limit, and the text is drawn whole from its
        // baseline point.
        if (text.width <= 0) {
            m_painter.drawText(pixels(text.at), text.text);
            return;
        }
        const double room = text.width * m_scaleX;
        const QFontMetricsF metrics(m_painter.font(), m_painter.device());
        const double needed = metrics.horizontalAdvance(text.text);
        if (text.fit == ReportText::Fit::Shrink && needed > room) {
            // Size 10 with room for 200 pixels and 250 needed gives 10 * 200 / 250 * 0.98 = 7.84.
            // The size stops at SmallestPointSize, so the text may still be too wide afterwards.
            QFont smaller = m_painter.font();
            // A little below the exact fit, which rounding could carry past the room.
            const double fitting = smaller.pointSizeF() * room / needed * 0.98;
            smaller.setPointSizeF(qMax(ReportText::SmallestPointSize, fitting));
            m_painter.setFont(smaller);
            m_font.reset(); // the next text sets its own font again
        }
        // Measured anew because the font may have shrunk. Text that fits comes back unchanged; the
        // rest is cut with an ellipsis.
        const QFontMetricsF fitted(m_painter.font(), m_painter.device());
        m_painter.drawText(pixels(text.at), fitted.elidedText(text.text, Qt::ElideRight, room));
    }

private:
    QPointF pixels(const QPointF &millimetres) const
    {
        return {millimetres.x() * m_scaleX, millimetres.y() * m_scaleY};
    }

    QPainter &m_painter;
    double m_scaleX;
    double m_scaleY;
    std::optional<ReportFont> m_font;
};

} // namespace

bool paintReport(const ReportDocument &report, QPagedPaintDevice &device, const ReportPageStarted &pageStarted)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    for (size_t page = 0; page < report.pages.size(); ++page) {
        // Beginning to paint has already opened the first page; a new one there would leave a
        // blank sheet in front.
        if (page > 0)
            device.newPage();
        // The callback is optional and gets the page number from 1, before anything is drawn on
        // that page.
        if (pageStarted)
            pageStarted(int(page) + 1);
        PagePainter draw(painter, device);
        for (const ReportOperation &operation : report.pages[page].operations)
            std::visit(draw, operation);
    }
    return painter.end();
}

std::optional<QByteArray> reportPdf(const ReportDocument &report, const QString &title,
                                    const ReportPageStarted &pageStarted)
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setTitle(title);
        // With no margins the origin is the corner of the paper, so the report's millimetres count
        // from there.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        if (!paintReport(report, writer, pageStarted))
            return std::nullopt;
    }
    return pdf.data();
}

} // namespace pelu
