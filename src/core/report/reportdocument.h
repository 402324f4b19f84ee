#pragma once

#include <QPointF>
#include <QString>
#include <variant>
#include <vector>

namespace pelu {

// A report as drawing operations on pages, every position in millimetres from the page's top-left
// corner. A printer, a PDF writer or a test takes the same operations.

struct ReportFont
{
    QString family;
    int pointSize = 9;
    bool bold = false;
    bool operator==(const ReportFont &) const = default;
};

// Text whose baseline starts at the point. A width above 0 is the room the text has, in millimetres,
// so that it runs into nothing beside it: a longer text is cut to it and ends in an ellipsis, or,
// when it is to shrink, is first set smaller (down to ReportText::SmallestPointSize).
struct ReportText
{
    enum class Fit { Cut, Shrink };
    static constexpr double SmallestPointSize = 5;

    QPointF at;
    QString text;
    ReportFont font;
    double width = 0;
    Fit fit = Fit::Cut;
    bool operator==(const ReportText &) const = default;
};

// A rectangle outlined with the pen and filled with a colour (0xRRGGBB).
struct ReportRectangle
{
    QPointF topLeft;
    QPointF bottomRight;
    quint32 fill = 0xFFFFFF;
    bool operator==(const ReportRectangle &) const = default;
};

struct ReportLine
{
    QPointF from;
    QPointF to;
    bool operator==(const ReportLine &) const = default;
};

using ReportOperation = std::variant<ReportRectangle, ReportLine, ReportText>;

struct ReportPage
{
    std::vector<ReportOperation> operations;
};

struct ReportDocument
{
    std::vector<ReportPage> pages;
};

} // namespace pelu
