/*
 * Holds rows column by column: 32-bit words for numbers and text ids, 64-bit milliseconds since
 * the epoch for DateTime, and a text pool in each text column. Null is a flag beside a number or
 * moment, but the id NoText in a text column, which has no flags. Rows arrive singly, through
 * BatchedRows, or as QVariants; the last two meet in setCells, which interns a column's texts
 * together. An id means something only in its own column's pool, so joining two sets of rows
 * translates ids. Row and field positions and row widths are the caller's duty.
 */
#include "tablecolumns.h"

#include "fieldvalue.h"
#include "prefetch.h"

#include <QDateTime>
#include <algorithm>
#include <deque>
#include <limits>

namespace pelu {

// Only the type of each field is kept. The widths are not, which is why holdsFieldValues asks for
// the definitions again.
TableColumns::TableColumns(const QList<FieldDef> &fields)
{
    m_columns.resize(size_t(fields.size()));
    for (size_t field = 0; field < m_columns.size(); ++field)
        m_columns[field].type = fields.at(qsizetype(field)).type;
}

// The columns and their types stay, so rows can be added again straight away.
void TableColumns::clear()
{
    for (Column &column : m_columns) {
        column.words = {};
        column.moments = {};
        column.nulls = {};
        column.texts.clear();
    }
    m_rowCount = 0;
}

// The new places are fillers to be overwritten: numbers and moments start as null. The count is
// raised first because each resize goes to the new total.
void TableColumns::addRows(size_t count)
{
    m_rowCount += count;
    for (Column &column : m_columns) {
        if (column.type == FieldType::DateTime)
            column.moments.resize(m_rowCount, 0);
        else
            column.words.resize(m_rowCount, 0);
        if (!isText(column))
            column.nulls.resize(m_rowCount, true);
    }
}

// Needs one cell per column, in column order. Each text is looked up in the pool by itself here;
// appendRows does the same work for many rows together.
void TableColumns::appendRow(std::span<const CellView> row)
{
    for (size_t field = 0; field < m_columns.size(); ++field) {
        Column &column = m_columns[field];
        const CellView &value = row[field];
        if (isText(column)) {
            column.words.push_back(value.null ? TextPool::NoText : column.texts.intern(value.text));
            continue;
        }
        // A number is kept as the bits of a signed 32-bit value, so -1 is held as 4294967295. A
        // null still adds an entry, as words, moments and nulls must stay the same length.
        if (column.type == FieldType::DateTime)
            column.moments.push_back(value.number);
        else
            column.words.push_back(quint32(qint32(value.number)));
        column.nulls.push_back(value.null);
    }
    ++m_rowCount;
}

// Copies the units of each text, so the caller may reuse its text buffers once this returns. Until
// flush, only the length of a gathered cell's text view may be relied on, not where it points.
void BatchedRows::append(std::span<const CellView> row)
{
    for (const CellView &cell : row) {
        m_cells.push_back(cell);
        // An offset rather than a pointer, because m_units may move its storage as it grows.
        m_textAt.push_back(qsizetype(m_units.size()));
        m_units.insert(m_units.end(), cell.text.utf16(), cell.text.utf16() + cell.text.size());
    }
    // Counted in cells: with rows of equal width a batch ends on a whole row. Fewer rows than that
    // wait here until flush is called.
    if (m_cells.size() >= RowsPerBatch * row.size())
        flush();
}

// Points the views at m_units now that it has stopped growing, and empties it only after
// appendRows has read them. With nothing gathered no row is added.
void BatchedRows::flush()
{
    for (size_t i = 0; i < m_cells.size(); ++i)
        m_cells[i].text = QStringView(m_units.data() + m_textAt[i], m_cells[i].text.size());
    m_columns.appendRows(m_cells);
    m_cells.clear();
    m_textAt.clear();
    m_units.clear();
}

// Row after row in field order, the layout Table takes for whole rows; a null becomes an invalid
// QVariant.
std::vector<QVariant> TableColumns::cells() const
{
    std::vector<QVariant> cells;
    cells.reserve(m_rowCount * width());
    for (size_t row = 0; row < m_rowCount; ++row) {
        for (size_t field = 0; field < width(); ++field)
            cells.push_back(value(row, field));
    }
    return cells;
}

// True when the held values keep within the fields' limits; fields needs an entry for each column.
// It stops at the first column that does not.
bool TableColumns::holdsFieldValues(const QList<FieldDef> &fields) const
{
    // The earliest and the latest moment of the years 1 to 9999.
    const qint64 earliest = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 latest = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC).toMSecsSinceEpoch();
    for (size_t field = 0; field < m_columns.size(); ++field) {
        const Column &column = m_columns[field];
        const FieldDef &definition = fields.at(qsizetype(field));
        bool good = true;
        switch (column.type) {
        case FieldType::String:
        case FieldType::Memo:
            // Each distinct text once, however many rows hold it.
            for (TextPool::Id id = 1; good && id <= TextPool::Id(column.texts.size()); ++id) {
                const QStringView text = column.texts.text(id);
                // A size of zero or less sets no limit. With size 10, a text of 10 UTF-16 units
                // passes and one of 11 does not; a Memo has no width to keep.
                good = isStoreText(text) &&
                       (column.type == FieldType::Memo || definition.size <= 0 || text.size() <= definition.size);
            }
            break;
        case FieldType::Word:
            // The words are compared unsigned, so one test covers both ends: 65536 is too large,
            // and -1, held as 4294967295, fails as well.
            for (size_t row = 0; good && row < m_rowCount; ++row)
                good = column.nulls[row] || column.words[row] <= std::numeric_limits<quint16>::max();
            break;
        // Whatever 32 bits the word holds are a valid Integer.
        case FieldType::Integer:
            break;
        case FieldType::DateTime:
            for (size_t row = 0; good && row < m_rowCount; ++row)
                good = column.nulls[row] || (column.moments[row] >= earliest && column.moments[row] <= latest);
            break;
        }
        if (!good)
            return false;
    }
    return true;
}

// Both sides need the same column types in the same order. The other object is left without rows.
void TableColumns::append(TableColumns &&other)
{
    // With no rows here the other's columns are taken over whole, pools included, so no text is
    // looked up again. The clear that follows sets its row count to zero.
    if (m_rowCount == 0) {
        *this = std::move(other);
        other.clear();
        return;
    }
    // Taken before addRows raises the count: the added rows start here.
    const size_t first = m_rowCount;
    addRows(other.m_rowCount);
    for (size_t field = 0; field < m_columns.size(); ++field) {
        Column &column = m_columns[field];
        const Column &added = other.m_columns[field];
        if (column.type == FieldType::DateTime)
            std::copy(added.moments.begin(), added.moments.end(), column.moments.begin() + qsizetype(first));
        else if (!isText(column))
            std::copy(added.words.begin(), added.words.end(), column.words.begin() + qsizetype(first));
        if (!isText(column)) {
            std::copy(added.nulls.begin(), added.nulls.end(), column.nulls.begin() + qsizetype(first));
            continue;
        }
        // Each of the other pool's texts that a row uses is looked up here once, in the order rows
        // first use them, many at a time.
        std::vector<TextPool::Id> idHere(added.texts.size() + 1, TextPool::NoText);
        std::vector<QStringView> used;
        std::vector<TextPool::Id> usedIds;
        for (size_t row = 0; row < other.m_rowCount; ++row) {
            const TextPool::Id id = added.words[row];
            if (id != TextPool::NoText && idHere[id] == TextPool::NoText) {
                // For now just a mark that this text was seen; the real id replaces it after
                // internAll. With words 5, NoText, 5, 2 the used ids are 5 and 2, and if those
                // texts get the ids 40 and 7 here, the rows become 40, NoText, 40, 7.
                idHere[id] = TextPool::Id(used.size() + 1);
                used.push_back(added.texts.text(id));
                usedIds.push_back(id);
            }
        }
        std::vector<TextPool::Id> ids(used.size());
        column.texts.reserve(used.size());
        column.texts.internAll(used, ids);
        for (size_t i = 0; i < ids.size(); ++i)
            idHere[usedIds[i]] = ids[i];
        // NoText was never given another id in idHere, so nulls stay null.
        for (size_t row = 0; row < other.m_rowCount; ++row)
            column.words[first + row] = idHere[added.words[row]];
    }
    other.clear();
}

// Word and Integer both come out as int, and moments as UTC date-times.
QVariant TableColumns::value(size_t row, size_t field) const
{
    const CellView held = cell(row, field);
    if (held.null)
        return {};
    switch (m_columns[field].type) {
    case FieldType::String:
    case FieldType::Memo:
        return held.text.toString();
    case FieldType::Word:
    case FieldType::Integer:
        return int(held.number);
    case FieldType::DateTime:
        return QDateTime::fromMSecsSinceEpoch(held.number, Qt::UTC);
    }
    return {};
}

RowValues TableColumns::values(size_t row) const
{
    RowValues values;
    values.reserve(width());
    for (size_t field = 0; field < width(); ++field)
        values.push_back(value(row, field));
    return values;
}

// Does not report a failed conversion: toInt, for one, gives 0 for a text that is no number, so
// values must be checked before they get here.
void TableColumns::setValue(size_t row, size_t field, const QVariant &value)
{
    Column &column = m_columns[field];
    // Setting null leaves the old number or moment in place; the flag alone decides.
    if (value.isNull()) {
        if (isText(column))
            column.words[row] = TextPool::NoText;
        else
            column.nulls[row] = true;
        return;
    }
    switch (column.type) {
    case FieldType::String:
    case FieldType::Memo:
        if (const QString *text = heldString(value))
            setText(row, field, *text);
        else
            setText(row, field, value.toString());
        break;
    case FieldType::Word:
    case FieldType::Integer:
        setNumber(row, field, heldInt(value) ? *heldInt(value) : value.toInt());
        break;
    case FieldType::DateTime:
        setNumber(row, field, value.toDateTime().toMSecsSinceEpoch());
        break;
    }
}

void TableColumns::setValues(size_t row, const RowValues &values)
{
    for (size_t field = 0; field < width(); ++field)
        setValue(row, field, values[field]);
}

// Overwrites rows that already exist, from firstRow on. The cells only view the texts, so values
// must stay alive until setCells has interned them.
void TableColumns::setRows(size_t firstRow, std::span<const QVariant> values)
{
    std::vector<CellView> cells(values.size());
    std::deque<QString> converted; // texts given as another type, alive until they are interned
    for (size_t at = 0; at < values.size(); ++at) {
        const QVariant &value = values[at];
        // The cell keeps its default state, which stands for null.
        if (value.isNull())
            continue;
        CellView &cell = cells[at];
        cell.null = false;
        // The values lie row after row, so the remainder is the column: with 3 columns, value 7
        // belongs to column 1 of the third row.
        switch (m_columns[at % width()].type) {
        case FieldType::String:
        case FieldType::Memo:
            if (const QString *text = heldString(value))
                cell.text = *text;
            else
                cell.text = converted.emplace_back(value.toString());
            break;
        case FieldType::Word:
        case FieldType::Integer:
            cell.number = heldInt(value) ? *heldInt(value) : value.toInt();
            break;
        case FieldType::DateTime:
            cell.number = value.toDateTime().toMSecsSinceEpoch();
            break;
        }
    }
    setCells(firstRow, cells);
}

// Needs at least one column, and whole rows: 12 cells in 3 columns add 4 rows.
void TableColumns::appendRows(std::span<const CellView> cells)
{
    const size_t firstRow = m_rowCount;
    addRows(cells.size() / width());
    setCells(firstRow, cells);
}

// The rows must exist already. Each block is walked column by column although the cells lie by
// row, so that one internAll serves a column's whole block: 600 rows go as 0-255, 256-511 and
// 512-599.
void TableColumns::setCells(size_t firstRow, std::span<const CellView> cells)
{
    // A few hundred rows at a time, so that what their texts are gathered in stays in the cache.
    constexpr size_t RowsAtATime = 256;
    const size_t rows = cells.size() / width();
    std::vector<QStringView> texts;
    std::vector<size_t> textRows;
    std::vector<TextPool::Id> ids;
    for (size_t start = 0; start < rows; start += RowsAtATime) {
        const size_t end = std::min(rows, start + RowsAtATime);
        for (size_t field = 0; field < width(); ++field) {
            Column &column = m_columns[field];
            texts.clear();
            textRows.clear();
            for (size_t row = start; row < end; ++row) {
                const CellView &value = cells[row * width() + field];
                if (isText(column) && !value.null) {
                    texts.push_back(value.text);
                    // Remembers the row of each gathered text, since nulls are left out and ids[i]
                    // belongs to textRows[i].
                    textRows.push_back(firstRow + row);
                } else if (isText(column)) {
                    column.words[firstRow + row] = TextPool::NoText;
                } else if (value.null) {
                    column.nulls[firstRow + row] = true;
                } else {
                    setNumber(firstRow + row, field, value.number);
                }
            }
            // A column's texts are interned together, many at a time.
            ids.resize(texts.size());
            column.texts.internAll(texts, ids);
            for (size_t i = 0; i < ids.size(); ++i)
                column.words[textRows[i]] = ids[i];
        }
    }
}

// Makes every cell of the row null; the row itself stays and the row count does not change.
void TableColumns::clearRow(size_t row)
{
    for (Column &column : m_columns) {
        if (isText(column))
            column.words[row] = TextPool::NoText;
        else
            column.nulls[row] = true;
    }
}

void TableColumns::setText(size_t row, size_t field, QStringView text)
{
    Column &column = m_columns[field];
    column.words[row] = column.texts.intern(text);
}

// For number and moment columns only, as a text column has no null flags to clear.
void TableColumns::setNumber(size_t row, size_t field, qint64 number)
{
    Column &column = m_columns[field];
    if (column.type == FieldType::DateTime)
        column.moments[row] = number;
    else
        column.words[row] = quint32(qint32(number));
    column.nulls[row] = false;
}

// Negative, zero or positive, with nulls first and two nulls equal. Equal ids settle a text
// without reading it, because a pool holds each distinct text once.
int TableColumns::compare(size_t left, size_t right, size_t field) const
{
    const Column &column = m_columns[field];
    if (isText(column)) {
        const TextPool::Id a = column.words[left];
        const TextPool::Id b = column.words[right];
        if (a == b)
            return 0;
        if (a == TextPool::NoText || b == TextPool::NoText)
            return a == TextPool::NoText ? -1 : 1;
        return compareCodeUnits(column.texts.text(a), column.texts.text(b));
    }
    const CellView a = cell(left, field);
    const CellView b = cell(right, field);
    // Left null and right not gives 0 - 1 = -1, so the null comes first.
    if (a.null || b.null)
        return int(b.null) - int(a.null);
    return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
}

// A 64-bit key for a quick first comparison: differing heads of two non-null values order them as
// compare does. Equal heads of texts settle nothing, as "abcd" and "abcde" share one; compare must
// decide then.
quint64 TableColumns::sortHead(size_t row, size_t field) const
{
    const CellView value = cell(row, field);
    if (!isText(m_columns[field]))
        return quint64(value.number) ^ (quint64(1) << 63); // unsigned order is then signed order
    quint64 head = 0;
    // The first four UTF-16 units, the first one highest, with zeros past the end: "ab" gives
    // 0x0061006200000000.
    for (qsizetype i = 0; i < 4; ++i)
        head = (head << 16) | (i < value.text.size() ? value.text[i].unicode() : 0);
    return head;
}

// Gives each row a small number that sorts as its value does, equal values sharing one. In number
// and moment columns 0 is for nulls and rows not alive, values count from 1, and the result is one
// more than the highest place. Text places come from the whole pool, whatever alive says.
size_t TableColumns::rank(size_t field, const std::vector<char> &alive, std::vector<quint32> &places) const
{
    const Column &column = m_columns[field];
    places.resize(m_rowCount);
    if (isText(column)) {
        const std::vector<quint32> placeOfId = column.texts.ranks();
        for (size_t row = 0; row < m_rowCount; ++row)
            places[row] = placeOfId[column.words[row]];
        return placeOfId.size();
    }
    qint64 lowest = std::numeric_limits<qint64>::max();
    qint64 highest = std::numeric_limits<qint64>::min();
    for (size_t row = 0; row < m_rowCount; ++row) {
        if (alive[row] && !column.nulls[row]) {
            lowest = std::min(lowest, cell(row, field).number);
            highest = std::max(highest, cell(row, field).number);
        }
    }
    // The starting limits are still crossed, so no living row has a value here and one place is
    // enough.
    if (lowest > highest) {
        std::fill(places.begin(), places.end(), 0);
        return 1;
    }
    const auto placeOf = [&](const auto &placeOfNumber) {
        for (size_t row = 0; row < m_rowCount; ++row)
            places[row] = alive[row] && !column.nulls[row] ? placeOfNumber(cell(row, field).number) : 0;
    };
    // Numbers of a narrow range (groups, modes) take their places from a table of the range;
    // others from the sorted distinct numbers.
    const quint64 range = quint64(highest) - quint64(lowest) + 1;
    // The table may have four entries per row, or 65536 if that is more: 100 rows with values from
    // 10 to 50000 use it.
    if (range <= std::max<quint64>(quint64(m_rowCount) * 4, 1 << 16)) {
        std::vector<quint32> placeInRange(size_t(range), 0);
        for (size_t row = 0; row < m_rowCount; ++row) {
            if (alive[row] && !column.nulls[row])
                placeInRange[size_t(cell(row, field).number - lowest)] = 1;
        }
        // Turns the marks into places in rising order. Values 7, 3, 7 span 5 entries marked 1 0 0
        // 0 1, which become 1 0 0 0 2; the rows get 2, 1, 2 and the result is 3.
        quint32 distinct = 0;
        for (quint32 &place : placeInRange)
            place = place ? ++distinct : 0;
        placeOf([&](qint64 number) { return placeInRange[size_t(number - lowest)]; });
        return distinct + 1;
    }
    std::vector<qint64> distinct;
    distinct.reserve(m_rowCount);
    for (size_t row = 0; row < m_rowCount; ++row) {
        if (alive[row] && !column.nulls[row])
            distinct.push_back(cell(row, field).number);
    }
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // Position in the sorted list plus one, keeping 0 for null: 5, 900000000, 5 gives 1, 2, 1.
    placeOf([&](qint64 number) {
        return quint32(std::lower_bound(distinct.begin(), distinct.end(), number) - distinct.begin() + 1);
    });
    return distinct.size() + 1;
}

// First of three steps for a row about to be read. Each should run some time before the next, over
// several rows, so the memory can arrive in between.
void TableColumns::prefetchValues(size_t row) const
{
    for (const Column &column : m_columns) {
        if (column.type == FieldType::DateTime)
            prefetchForRead(column.moments.data() + row);
        else
            prefetchForRead(column.words.data() + row);
    }
}

// Reads the row's text ids, which prefetchValues asked for; called too soon it waits for them
// itself.
void TableColumns::prefetchTextPlaces(size_t row) const
{
    for (const Column &column : m_columns) {
        if (isText(column))
            column.texts.prefetchPlace(column.words[row]);
    }
}

// Last step, for the characters themselves, needed only where texts are going to be read and not
// just their ids compared.
void TableColumns::prefetchTextUnits(size_t row) const
{
    for (const Column &column : m_columns) {
        if (isText(column))
            column.texts.prefetchUnits(column.words[row]);
    }
}

} // namespace pelu
