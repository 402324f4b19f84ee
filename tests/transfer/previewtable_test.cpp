/*
 * A preview filled in by hand, with no device or store, is turned into table rows and into a
 * printed report. The first test checks the order, signs and texts of the rows, and the second
 * enlarges the same preview until the report needs more than one page.
 */
#include "previewtable.h"

#include <gtest/gtest.h>

using namespace pelu;

namespace {

// Empty cells stay visible as neighbouring bars: a setting has no place, so its row starts with
// "~||".
QStringList rowTexts(const std::vector<PreviewRow> &rows)
{
    QStringList texts;
    for (const PreviewRow &row : rows)
        texts << QStringList{MarkOf(row.change).sign, row.place, row.key, row.before, row.after}.join(u'|');
    return texts;
}

WritePreview aPreview()
{
    WritePreview preview;
    preview.parts = {.settings = true, .keys = true};
    preview.settings = {{"Nacin rada:                   On/Off", "Nacin rada:                   Impulsni"}};
    preview.added = {{"01-000000000003-AA", 3, "Cica"}};
    // The slot lists run parallel to the key lists, entry by entry. Slots count from 0 and the
    // places shown from 1, so slot 4 appears as place 5 and slot 300 as place 301.
    preview.addedSlots = {4};
    preview.removed = {{"01-000000000001-AA", 1, "Ana"}, {"01-000000000009-AA", 150, {}}};
    // Slot 4 is also in addedSlots, which puts a removed and an added key at place 5 and tests
    // their order.
    preview.removedSlots = {4, 300};
    preview.changed = {{{"01-000000000002-AA", 2, "Bora"}, {"01-000000000002-AA", 7, "Bora"}, 0}};
    // This key has no slot; as the first one past the 512 places it is shown as "red 513".
    preview.notWritten = {{"01-000000000005-AA", 5, "Peti"}};
    return preview;
}

} // namespace

// The settings first, the keys by place (at one place the key removed before the one added), the
// rows past the 512th last; each with its sign.
TEST(PreviewTable, RowsGoSettingsFirstThenByPlaceAndThePastTheTableLast)
{
    EXPECT_EQ(rowTexts(PreviewRows(aPreview())),
              (QStringList{"~||Nacin rada|On/Off|Impulsni", "~|1|01-000000000002-AA|grupa 2, Bora|grupa 7, Bora",
                           "-|5|01-000000000001-AA|grupa 1, Ana|", "+|5|01-000000000003-AA||grupa 3, Cica",
                           "-|301|01-000000000009-AA|grupa 150|", "!|red 513|01-000000000005-AA|grupa 5, Peti|"}));
    for (const auto change : {PreviewRow::Change::Setting, PreviewRow::Change::Added, PreviewRow::Change::Removed,
                              PreviewRow::Change::Changed, PreviewRow::Change::NotWritten})
        EXPECT_FALSE(MarkOf(change).name.isEmpty());
}

// The printed preview holds every row's texts, on as many pages as they take.
TEST(PreviewTable, TheReportHoldsEveryRowOnAsManyPagesAsItTakes)
{
    WritePreview preview = aPreview();
    for (int n = 0; n < 100; ++n) {
        preview.added.push_back({QStringLiteral("01-%1-AA").arg(n, 12, 10, QChar(u'0')), 1, {}});
        // Each key added needs its slot too, or the parallel lists would no longer match. Slots
        // 400 to 499 stay clear of those that aPreview() uses.
        preview.addedSlots.push_back(400 + n);
    }
    const ReportDocument report = PreviewReport(preview, "Upis podataka u uredjaj", "Upisuje se: Ulaz", {});
    EXPECT_GE(report.pages.size(), 2u);
    QStringList texts;
    for (const ReportPage &page : report.pages) {
        for (const ReportOperation &operation : page.operations) {
            // Only the text operations matter here; any other kind of drawing on the page is
            // passed over.
            if (const auto *text = std::get_if<ReportText>(&operation))
                texts << text->text;
        }
    }
    EXPECT_TRUE(texts.contains("Upis podataka u uredjaj"));
    // The last key of the loop, n = 99 padded to twelve digits, shows that the rows were not cut
    // off at the end of a page.
    EXPECT_TRUE(texts.contains("01-000000000099-AA"));
    EXPECT_TRUE(texts.contains("red 513"));
    for (const QString &heading : PreviewHeadings())
        EXPECT_GE(texts.count(heading), 2) << "every column titled on every page: " << heading.toStdString();
    EXPECT_TRUE(PreviewHeadings().contains("Promena")) << "the sign's column too";
}
