#include "previewtable.h"

#include "datetimetext.h"

#include <algorithm>

namespace pelu {

namespace {

QString keyFields(const DeviceKeyRecord &key)
{
    QString text = QStringLiteral("grupa ") + QString::number(key.Group);
    if (!key.Owner.isEmpty())
        text += QStringLiteral(", ") + key.Owner;
    return text;
}

// A settings line "Name:   value" as its name and its value.
std::pair<QString, QString> settingParts(const QString &line)
{
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return {line.trimmed(), {}};
    return {line.left(colon).trimmed(), line.mid(colon + 1).trimmed()};
}

const ReportFont TitleFont{QStringLiteral("Arial"), 14, true};
const ReportFont TextFont{QStringLiteral("Arial"), 8, false};
const ReportFont HeadFont{QStringLiteral("Arial"), 8, true};

constexpr double Left = 15;
constexpr double Right = 195;
constexpr double RowHeight = 6;
constexpr double LaterTop = 20;
constexpr double Bottom = 280;
constexpr double Gap = 1.5;
// Where each column's text starts: the sign, the place, the key, before, after.
constexpr double PlaceX = 32;
constexpr double KeyX = 47;
constexpr double BeforeX = 86;
constexpr double AfterX = 141;
constexpr double Columns[] = {Left + Gap, PlaceX, KeyX, BeforeX, AfterX, Right + Gap};

class PreviewReportWriter
{
public:
    PreviewReportWriter() { m_document.pages.emplace_back(); }

    void line(const QString &text, const ReportFont &font, double height)
    {
        m_top += height;
        add(ReportText{{Left, m_top}, text, font, Right - Left, ReportText::Fit::Shrink});
    }
    void tableStart()
    {
        m_top += 3;
        row(PreviewHeadings(), HeadFont, 0xEEEEEE);
    }
    void change(const PreviewRow &change)
    {
        if (m_top + RowHeight > Bottom) {
            m_document.pages.emplace_back();
            m_top = LaterTop;
            tableStart();
        }
        const ChangeMark mark = MarkOf(change.change);
        row({mark.sign, change.place, change.key, change.before, change.after}, TextFont, mark.fill);
    }
    ReportDocument take() { return std::move(m_document); }

private:
    void row(const QStringList &cells, const ReportFont &font, quint32 fill)
    {
        const double bottom = m_top + RowHeight;
        add(ReportRectangle{{Left, m_top}, {Right, bottom}, fill});
        for (int column = 0; column < cells.size(); ++column) {
            if (column > 0)
                add(ReportLine{{Columns[column] - Gap, m_top}, {Columns[column] - Gap, bottom}});
            add(ReportText{{Columns[column], bottom - 1.8},
                           cells[column],
                           font,
                           Columns[column + 1] - Columns[column] - 2 * Gap,
                           ReportText::Fit::Shrink});
        }
        m_top = bottom;
    }
    void add(ReportOperation operation) { m_document.pages.back().operations.push_back(std::move(operation)); }

    ReportDocument m_document;
    double m_top = 12;
};

} // namespace

ChangeMark MarkOf(PreviewRow::Change change)
{
    switch (change) {
    case PreviewRow::Change::Added:
        return {QStringLiteral("+"), QStringLiteral("dodaje se"), 0xE2F5E2};
    case PreviewRow::Change::Removed:
        return {QStringLiteral("-"), QStringLiteral("brise se"), 0xF8E0E0};
    case PreviewRow::Change::Setting:
    case PreviewRow::Change::Changed:
        return {QStringLiteral("~"), QStringLiteral("menja se"), 0xFFF5D6};
    case PreviewRow::Change::NotWritten:
        return {QStringLiteral("!"), QStringLiteral("ne upisuje se"), 0xE6E6E6};
    }
    return {};
}

QStringList PreviewHeadings()
{
    return {QStringLiteral("Promena"), QStringLiteral("Mesto"), QStringLiteral("Kljuc"), QStringLiteral("Pre"),
            QStringLiteral("Posle")};
}

std::vector<PreviewRow> PreviewRows(const WritePreview &preview)
{
    std::vector<PreviewRow> rows;
    for (const WritePreview::SettingsChange &setting : preview.settings) {
        const auto [name, before] = settingParts(setting.before);
        rows.push_back({PreviewRow::Change::Setting, {}, name, before, settingParts(setting.after).second});
    }
    // The keys by place; a key removed from a place comes before the one added there.
    std::vector<std::pair<int, PreviewRow>> keys;
    for (std::size_t i = 0; i < preview.removed.size(); ++i) {
        const DeviceKeyRecord &key = preview.removed[i];
        const int slot = preview.removedSlots[i];
        keys.push_back(
            {2 * slot, {PreviewRow::Change::Removed, QString::number(slot + 1), key.KeyID, keyFields(key), {}}});
    }
    for (std::size_t i = 0; i < preview.added.size(); ++i) {
        const DeviceKeyRecord &key = preview.added[i];
        const int slot = preview.addedSlots[i];
        keys.push_back(
            {2 * slot + 1, {PreviewRow::Change::Added, QString::number(slot + 1), key.KeyID, {}, keyFields(key)}});
    }
    for (const WritePreview::KeyChange &change : preview.changed)
        keys.push_back({2 * change.slot + 1,
                        {PreviewRow::Change::Changed, QString::number(change.slot + 1), change.after.KeyID,
                         keyFields(change.before), keyFields(change.after)}});
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &[order, row] : keys)
        rows.push_back(std::move(row));
    for (std::size_t i = 0; i < preview.notWritten.size(); ++i) {
        const DeviceKeyRecord &key = preview.notWritten[i];
        rows.push_back({PreviewRow::Change::NotWritten,
                        QStringLiteral("red %1").arg(kKeyTableSlots + 1 + int(i)),
                        key.KeyID,
                        keyFields(key),
                        {}});
    }
    return rows;
}

ReportDocument PreviewReport(const WritePreview &preview, const QString &title, const QString &subject,
                             const QDateTime &madeAt)
{
    PreviewReportWriter writer;
    writer.line(title, TitleFont, 8);
    writer.line(subject, TextFont, 7);
    writer.line(QStringLiteral("Napravljeno: ") + dateTimeText(madeAt), TextFont, 5);
    for (const QString &note : PreviewNotes(preview))
        writer.line(note, TextFont, 5);
    const std::vector<PreviewRow> rows = PreviewRows(preview);
    if (rows.empty())
        return writer.take();
    writer.tableStart();
    for (const PreviewRow &row : rows)
        writer.change(row);
    return writer.take();
}

} // namespace pelu
