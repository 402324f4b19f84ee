/*
 * Lays the list out from top to bottom as drawing operations, with one writer object that holds
 * the growing document and the height at which the next row starts. WalkList draws the heading,
 * hands over the doors in the order given and takes the finished document last. A door that would
 * cross the bottom limit opens a new page with the column titles repeated, so a row stays whole.
 */
#include "walklist.h"

#include "datetimetext.h"

namespace pelu {

namespace {

const ReportFont TitleFont{QStringLiteral("Arial"), 16, true};
const ReportFont TextFont{QStringLiteral("Arial"), 9, false};
const ReportFont HeadFont{QStringLiteral("Arial"), 9, true};

constexpr double Left = 15;
constexpr double Right = 195;
constexpr double RowHeight = 8;
constexpr double FirstTop = 40;
constexpr double LaterTop = 20;
constexpr double Bottom = 280;
constexpr double Gap = 1.5;
constexpr double BoxSize = 5;
// Column rules and where each column's text starts: the box, the device, the configuration, the change.
constexpr double DeviceX = 33;
constexpr double ConfigurationX = 80;
constexpr double ChangeX = 125;
// Each rule stands one gap left of its column's text, at 31.5, 78.5 and 123.5 mm.
constexpr double ColumnRules[] = {DeviceX - Gap, ConfigurationX - Gap, ChangeX - Gap};

class WalkListWriter
{
public:
    // The first page exists from the start, because add() puts every operation on the last page.
    WalkListWriter() { m_document.pages.emplace_back(); }

    void heading(const QString &madeAt, int doors)
    {
        text(Left, 22, WalkListTitle(), TitleFont, Right - Left);
        text(Left, 30, QStringLiteral("Napravljeno: %1    Vrata: %2").arg(madeAt).arg(doors), TextFont, Right - Left);
        m_top = FirstTop;
        columnTitles();
    }

    void door(const WalkListDoor &door)
    {
        // Page 1 has its titles from 40 to 48 mm and so takes 29 rows, the last ending at 280. A
        // later page starts its rows at 28 mm and takes 31, ending at 276.
        if (m_top + RowHeight > Bottom) {
            m_document.pages.emplace_back();
            m_top = LaterTop;
            columnTitles();
        }
        const double bottom = m_top + RowHeight;
        row(bottom);
        const double boxTop = m_top + (RowHeight - BoxSize) / 2;
        add(ReportRectangle{{Left + 3, boxTop}, {Left + 3 + BoxSize, boxTop + BoxSize}, 0xFFFFFF});
        const double baseline = bottom - 2.5;
        // Two gaps come off the width: one for the rule's distance from the next column, one to
        // keep the text clear of the rule. The device gets 80 - 33 - 3 = 44 mm and ends at 77,
        // before the rule at 78.5.
        text(DeviceX, baseline, door.device, TextFont, ConfigurationX - DeviceX - 2 * Gap);
        text(ConfigurationX, baseline, door.configuration, TextFont, ChangeX - ConfigurationX - 2 * Gap);
        text(ChangeX, baseline, door.change, TextFont, Right - ChangeX - Gap, ReportText::Fit::Shrink);
        m_top = bottom;
    }

    ReportDocument take() { return std::move(m_document); }

private:
    void columnTitles()
    {
        const double bottom = m_top + RowHeight;
        add(ReportRectangle{{Left, m_top}, {Right, bottom}, 0xEEEEEE});
        for (double x : ColumnRules)
            add(ReportLine{{x, m_top}, {x, bottom}});
        const double baseline = bottom - 2.5;
        text(Left + 1, baseline, QStringLiteral("Upisano"), HeadFont, DeviceX - Left - 2 * Gap,
             ReportText::Fit::Shrink);
        text(DeviceX, baseline, QStringLiteral("Uredjaj"), HeadFont);
        text(ConfigurationX, baseline, QStringLiteral("Konfiguracija"), HeadFont);
        text(ChangeX, baseline, QStringLiteral("Sta se menja"), HeadFont);
        m_top = bottom;
    }

    void row(double bottom)
    {
        // The filled rectangle comes before the rules, the box and the texts, which would
        // otherwise lie under its fill.
        add(ReportRectangle{{Left, m_top}, {Right, bottom}, 0xFFFFFF});
        for (double x : ColumnRules)
            add(ReportLine{{x, m_top}, {x, bottom}});
    }

    void text(double x, double y, const QString &text, const ReportFont &font, double width = 0,
              ReportText::Fit fit = ReportText::Fit::Cut)
    {
        add(ReportText{{x, y}, text, font, width, fit});
    }

    void add(ReportOperation operation) { m_document.pages.back().operations.push_back(std::move(operation)); }

    ReportDocument m_document;
    double m_top = FirstTop;
};

} // namespace

QString WalkListTitle()
{
    return QStringLiteral("Lista obilaska: uredjaji koji cekaju upis");
}

ReportDocument WalkList(const std::vector<WalkListDoor> &doors, const QDateTime &madeAt)
{
    WalkListWriter writer;
    writer.heading(dateTimeText(madeAt), int(doors.size()));
    for (const WalkListDoor &door : doors)
        writer.door(door);
    return writer.take();
}

} // namespace pelu
