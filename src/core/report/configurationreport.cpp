/*
 * Lays out a configuration and its key list as pages of drawing operations. The source is gathered
 * from the store beforehand, with the print time already as text, so the layout itself reads
 * neither the store nor the clock. ConfigurationReport sends the heading and then the key rows
 * through one ReportWriter, which adds each operation to its last page. The heading has to come
 * first, since a long key list moves the writer on to further pages.
 */
#include "configurationreport.h"

#include "configstore.h"
#include "datetimetext.h"
#include "memotext.h"
#include "portablefilename.h"
#include "reportduration.h"

namespace pelu {

namespace {

constexpr quint32 LightGrey = 0xEEEEEE;
constexpr quint32 White = 0xFFFFFF;
const ReportFont TitleFont{QStringLiteral("Arial"), 24, true};
const ReportFont TextFont{QStringLiteral("Arial"), 9, false};

constexpr double Left = 15;
constexpr double Right = 195;
constexpr double RowHeight = 5;
constexpr double FirstRowBottom = 70;      // page 1, under the heading
constexpr double LaterFirstRowBottom = 20; // every further page
// The largest bottom a row may have, itself included; y grows down the page.
constexpr double LowestRowBottom = 280;
constexpr int DescriptionLines = 4;
// Every text ends short of what stands right of it: a rule, the frame or the next column.
constexpr double Gap = 1;
// The name and the description lines end before the settings column at X 133.
constexpr double NameAndDescriptionX = 40;
// Comes to 91, so these texts end at 131, two short of the settings labels.
constexpr double NameAndDescriptionWidth = 133 - 2 - NameAndDescriptionX;
constexpr double PrintedAtX = 162;
constexpr double SettingsLabelX = 133;
constexpr double SettingsValueX = 165;
// The key table's column rules and where each column's text starts.
constexpr double ColumnRules[] = {25, 70, 90};
constexpr double NumberX = 16;
constexpr double KeyIdX = 27;
constexpr double GroupX = 72;
constexpr double OwnerX = 92;

// The room of a text from x to a right edge.
constexpr double roomTo(double x, double right)
{
    // For an identifier, from 27 to the rule at 70, this leaves 42.
    return right - Gap - x;
}

QString numberText(const std::optional<int> &value)
{
    // A missing number prints as nothing, which keeps it apart from a stored 0.
    return value ? QString::number(*value) : QString();
}

class ReportWriter
{
public:
    // The first page is made here because add() needs a last page to write to.
    explicit ReportWriter(const QString &timeFormat) : m_timeFormat(timeFormat) { m_document.pages.emplace_back(); }

    void rectangle(double left, double top, double right, double bottom, quint32 fill)
    {
        add(ReportRectangle{{left, top}, {right, bottom}, fill});
    }
    void line(double x, double top, double bottom) { add(ReportLine{{x, top}, {x, bottom}}); }
    void text(double x, double y, const QString &text, const ReportFont &font = TextFont, double width = 0,
              ReportText::Fit fit = ReportText::Fit::Cut)
    {
        add(ReportText{{x, y}, text, font, width, fit});
    }
    // A value (a number, a time, a model or an identifier) that is set smaller rather than cut.
    void value(double x, double y, const QString &text, double right)
    {
        // The parameter hides the method of the same name, hence this->.
        this->text(x, y, text, TextFont, roomTo(x, right), ReportText::Fit::Shrink);
    }
    void columnRules(double top, double bottom)
    {
        for (double x : ColumnRules)
            line(x, top, bottom);
    }
    QString duration(const std::optional<int> &tenths) const
    {
        return tenths ? FormatReportDuration(*tenths, m_timeFormat) : QString();
    }
    void newPage() { m_document.pages.emplace_back(); }
    // Moves the document out, so the writer is not to be used afterwards.
    ReportDocument take() { return std::move(m_document); }

private:
    // Operations keep the order of the calls; callers add a fill before the texts and rules that
    // stand on it.
    void add(ReportOperation operation) { m_document.pages.back().operations.push_back(std::move(operation)); }

    QString m_timeFormat;
    ReportDocument m_document;
};

void writeHeading(ReportWriter &out, const ConfigurationReportSource &source)
{
    const ConfigurationRecord &configuration = source.configuration;
    out.rectangle(Left, 15, Right, 25, LightGrey);
    out.text(85, 23, QStringLiteral("IZVESTAJ"), TitleFont);
    out.value(PrintedAtX, 24, source.printedAt, Right);

    out.text(Left, 32, QStringLiteral("Konfiguracija:"));
    out.text(NameAndDescriptionX, 32, configuration.DeviceConfigID.value_or(QString()), TextFont,
             NameAndDescriptionWidth);
    out.text(Left, 36, QStringLiteral("Opis:"));
    const QStringList description = memoTextForDisplay(configuration.Memo.value_or(QString())).split(QLatin1Char('\n'));
    // Up to four lines, at y 36, 40, 44 and 48; further lines of the memo are left out, which
    // keeps the text above the table heading at 60.
    for (int line = 0; line < qMin(DescriptionLines, int(description.size())); ++line)
        out.text(NameAndDescriptionX, 36 + 4 * line, description.at(line), TextFont, NameAndDescriptionWidth);

    // A missing mode counts as 0 and so prints as "ukljuci/iskljuci".
    const QString settings[][2] = {
        {QStringLiteral("Model:"), configuration.DeviceModel.value_or(QString())},
        {QStringLiteral("Max. kljuceva:"), numberText(configuration.MaxKeys)},
        {QStringLiteral("Nacin rada:"),
         configuration.Mode.value_or(0) > 0 ? QStringLiteral("Impulsni") : QStringLiteral("ukljuci/iskljuci")},
        {QStringLiteral("Vreme ukljucenosti:"), out.duration(configuration.OnTime)},
        {QStringLiteral("Zastitna pauza:"), out.duration(configuration.MinOffTime)},
    };
    double y = 32;
    for (const auto &[label, value] : settings) {
        out.text(SettingsLabelX, y, label);
        out.value(SettingsValueX, y, value, Right);
        y += 4;
    }

    // The band ends at 65, exactly where the first key row starts: its bottom is 70 and its height
    // 5.
    out.rectangle(Left, 60, Right, 65, LightGrey);
    out.text(NumberX, 64, QStringLiteral("R.Br."));
    out.text(KeyIdX, 64, QStringLiteral("ID kljuca"));
    out.text(GroupX, 64, QStringLiteral("Grupa"));
    out.text(OwnerX, 64, QStringLiteral("Vlasnik kljuca"));
    out.columnRules(60, 65);
}

void writeKeyRows(ReportWriter &out, const std::vector<KeyRecord> &keys)
{
    double bottom = FirstRowBottom;
    int number = 0;
    for (const KeyRecord &key : keys) {
        // Tested before a row is drawn, so a list that just fills a page leaves no empty one
        // behind it. Page 1 takes bottoms 70 to 280, which is 43 rows, and a later page 20 to 280,
        // which is 53; key 44 therefore opens page 2. The numbering runs on across pages, and the
        // column headings are not repeated.
        if (bottom > LowestRowBottom) {
            out.newPage();
            bottom = LaterFirstRowBottom;
        }
        const double top = bottom - RowHeight;
        out.rectangle(Left, top, Right, bottom, White);
        out.value(NumberX, bottom - 1, QString::number(++number) + QLatin1Char('.'), ColumnRules[0]);
        out.value(KeyIdX, bottom - 1, key.KeyID.value_or(QString()), ColumnRules[1]);
        out.value(GroupX, bottom - 1, numberText(key.Group), ColumnRules[2]);
        // A long owner is cut at the frame, unlike the number, identifier and group, which shrink
        // to fit their columns.
        out.text(OwnerX, bottom - 1, key.Owner.value_or(QString()), TextFont, roomTo(OwnerX, Right));
        out.columnRules(top, bottom);
        bottom += RowHeight;
    }
}

} // namespace

ConfigurationReportSource CurrentConfigurationReportSource(ConfigStore &store, const QDateTime &now)
{
    // Filled by position, so the order here has to follow the order of the source's members.
    return {store.settingsRows().current(), store.keyRows().rows(),
            systemTimeText(now.time()) + QStringLiteral("   ") + systemDateText(now.date()), systemTimeFormat()};
}

QString DefaultReportFileName(const QString &configurationName)
{
    return QStringLiteral("Izvestaj_") + portableFileName(configurationName) + QStringLiteral(".pdf");
}

ReportDocument ConfigurationReport(const ConfigurationReportSource &source)
{
    ReportWriter out(source.timeFormat);
    writeHeading(out, source);
    writeKeyRows(out, source.keys);
    return out.take();
}

} // namespace pelu
