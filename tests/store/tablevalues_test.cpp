// What the table keeps of a value, whichever way it comes in and goes out: null, an empty text and
// zero stay apart, rows that hold the same text change one at a time, date-times keep every
// millisecond of their range, and the change log gives back values of their fields' types. All of it
// read only through the table's own interface, so that it holds however the rows are stored.
#include "commanderror.h"
#include "datapacket.h"
#include "storetestutil.h"

#include <QDateTime>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <tuple>

using namespace pelu;
using namespace pelu::test;

namespace {

// A field of every type, and a tag to edit beside them.
const QList<FieldDef> ValueFields = {{"Name", FieldType::String, 10},    {"Memo", FieldType::Memo, 128},
                                     {"Word", FieldType::Word, 0},       {"Integer", FieldType::Integer, 0},
                                     {"Moment", FieldType::DateTime, 0}, {"Tag", FieldType::String, 8}};
enum Field { Name, Memo, Word, Integer, Moment, Tag, FieldCount };

std::unique_ptr<Table> openTable(const QList<FieldDef> &fields = ValueFields)
{
    auto table = std::make_unique<Table>(QStringLiteral("cdsValues"), fields);
    table->createDataSet();
    return table;
}

QDateTime utc(QDate date, QTime time = QTime(0, 0))
{
    return QDateTime(date, time, Qt::UTC);
}

QString describe(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("<null>");
    const QString text =
        value.typeId() == QMetaType::QDateTime ? value.toDateTime().toString(Qt::ISODateWithMs) : value.toString();
    return QString::fromLatin1(value.typeName()) + QStringLiteral(" '") + text + u'\'';
}

// Null against null; otherwise the same type and content, a date-time with the same date, time of
// day and time spec (the store's date-times are wall-clock times, never shifted by a zone).
::testing::AssertionResult sameValue(const QVariant &actual, const QVariant &expected)
{
    bool same = actual.isValid() == expected.isValid() && actual.isNull() == expected.isNull();
    if (same && expected.isValid()) {
        same = actual.typeId() == expected.typeId();
        if (same && expected.typeId() == QMetaType::QDateTime) {
            const QDateTime got = actual.toDateTime();
            const QDateTime want = expected.toDateTime();
            same = got.timeSpec() == want.timeSpec() && got.date() == want.date() && got.time() == want.time();
        } else if (same) {
            same = actual == expected;
        }
    }
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << describe(actual).toStdString() << ", want "
                                         << describe(expected).toStdString();
}

::testing::AssertionResult sameRow(const RowValues &actual, const RowValues &expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " values, want " << expected.size();
    for (size_t field = 0; field < expected.size(); ++field) {
        if (const ::testing::AssertionResult same = sameValue(actual[field], expected[field]); !same)
            return ::testing::AssertionFailure() << "field " << field << ": " << same.message();
    }
    return ::testing::AssertionSuccess();
}

RowValues valuesOf(RowView row)
{
    RowValues values;
    for (size_t field = 0; field < row.size(); ++field)
        values.push_back(row[field]);
    return values;
}

// The rows as each way of reading them gives them.
std::vector<RowValues> rowsByValueAt(const Table &table)
{
    std::vector<RowValues> rows;
    for (int position = 0; position < table.recordCount(); ++position) {
        RowValues &row = rows.emplace_back();
        for (int field = 0; field < table.fields().size(); ++field)
            row.push_back(table.valueAt(position, field));
    }
    return rows;
}

std::vector<RowValues> storedRows(const Table &table)
{
    std::vector<RowValues> rows;
    table.forEachStoredRow([&](RowView row, Table::RowChange) { rows.push_back(valuesOf(row)); });
    return rows;
}

std::vector<RowValues> viewRows(const Table &table)
{
    std::vector<RowValues> rows;
    table.forEachViewRow([&](RowView row) { rows.push_back(valuesOf(row)); });
    return rows;
}

std::vector<RowValues> indexedRows(const Table &table)
{
    std::vector<RowValues> rows;
    table.forEachIndexedRow([&](RowView row) { rows.push_back(valuesOf(row)); });
    return rows;
}

void expectRows(const std::vector<RowValues> &actual, const std::vector<RowValues> &expected,
                const std::string &context)
{
    ASSERT_EQ(actual.size(), expected.size()) << context;
    for (size_t row = 0; row < expected.size(); ++row)
        EXPECT_TRUE(sameRow(actual[row], expected[row])) << context << ", row " << row;
}

// A table without filter and index, whose rows are all in the view in the order they were added:
// every way of reading its rows gives the expected ones.
void expectTable(const Table &table, const std::vector<RowValues> &expected, const std::string &context)
{
    expectRows(rowsByValueAt(table), expected, context + " (valueAt)");
    expectRows(storedRows(table), expected, context + " (stored rows)");
    expectRows(viewRows(table), expected, context + " (view rows)");
    expectRows(indexedRows(table), expected, context + " (indexed rows)");
}

// What the writer saves, loaded into a fresh table of the same fields.
std::unique_ptr<Table> savedAndLoaded(const Table &table)
{
    auto loaded = std::make_unique<Table>(table.name(), table.fields());
    loadPacket(*loaded, packetBytes(table));
    return loaded;
}

std::vector<QVariant> cellsOf(const std::vector<RowValues> &rows)
{
    std::vector<QVariant> cells;
    for (const RowValues &row : rows)
        cells.insert(cells.end(), row.begin(), row.end());
    return cells;
}

// One field of every view row as text ("<null>" for none).
QStringList column(const Table &table, Field field)
{
    return viewColumn(table, table.fields().at(field).name);
}

// ----- Null against an empty text against zero

// A value given to a field and the value the field then holds.
struct Kept
{
    Field field;
    QVariant given;
    QVariant stored;
};

const QDateTime Epoch = utc(QDate(1970, 1, 1)); // zero milliseconds

const Kept NullEmptyAndZero[] = {
    {Name, QVariant(), QVariant()},
    {Name, QStringLiteral(""), QStringLiteral("")},
    {Name, QString(), QStringLiteral("")}, // a null QString is an empty text, not an empty field
    {Name, " ", " "},
    {Name, "0", "0"},
    {Name, 0, "0"},
    {Memo, QVariant(), QVariant()},
    {Memo, QStringLiteral(""), QStringLiteral("")},
    {Memo, QString(), QStringLiteral("")},
    {Word, QVariant(), QVariant()},
    {Word, 0, 0},
    {Word, "0", 0},
    {Word, "", QVariant()}, // an empty text is no number
    {Word, " ", QVariant()},
    {Integer, QVariant(), QVariant()},
    {Integer, 0, 0},
    {Integer, "-0", 0},
    {Integer, "", QVariant()},
    {Integer, std::numeric_limits<int>::min(), std::numeric_limits<int>::min()}, // no number stands for none
    {Integer, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
    {Word, 65535, 65535},
    {Moment, QVariant(), QVariant()},
    {Moment, "", QVariant()},
    {Moment, " ", QVariant()},
    {Moment, Epoch, Epoch}, // a moment, not none
    {Moment, "1970-01-01T00:00:00", Epoch},
};

// A value of each field other than any in the cases.
const RowValues OtherValues = {"x", "x", 7, -7, utc(QDate(2024, 1, 31), QTime(12, 0)), "t"};

// One row per case, holding the case's value in its field and nothing in the others.
std::vector<RowValues> rowsOfCases(bool given)
{
    std::vector<RowValues> rows;
    for (const Kept &c : NullEmptyAndZero) {
        RowValues &row = rows.emplace_back(FieldCount);
        row[c.field] = given ? c.given : c.stored;
    }
    return rows;
}

std::string caseName(size_t row)
{
    const Kept &c = NullEmptyAndZero[row];
    return "case " + std::to_string(row) + " (" + ValueFields.at(c.field).name.toStdString() + " given " +
           describe(c.given).toStdString() + ")";
}

// The cases' rows as a window adds them: append, setValue of the one field, post.
std::unique_ptr<Table> postedCases()
{
    auto table = openTable();
    for (size_t row = 0; row < std::size(NullEmptyAndZero); ++row) {
        const Kept &c = NullEmptyAndZero[row];
        table->append();
        table->setValue(c.field, c.given);
        EXPECT_TRUE(sameValue(table->value(c.field), c.stored)) << caseName(row) << " in the edit buffer";
        for (int field = 0; field < FieldCount; ++field)
            EXPECT_TRUE(sameValue(table->value(field), field == c.field ? c.stored : QVariant()))
                << caseName(row) << ", field " << field;
        table->post();
        EXPECT_TRUE(sameValue(table->value(c.field), c.stored)) << caseName(row) << " posted";
    }
    return table;
}

TEST(NullEmptyAndZero, StayApartWhicheverWayRowsComeInAndThroughASaveAndLoad)
{
    const std::vector<RowValues> expected = rowsOfCases(false);
    auto inserted = openTable();
    inserted->insertRows(cellsOf(rowsOfCases(true)));
    auto appended = openTable();
    appended->appendRows(cellsOf(expected));
    const std::pair<const char *, std::unique_ptr<Table>> ways[] = {
        {"posted", postedCases()}, {"inserted", std::move(inserted)}, {"appended", std::move(appended)}};
    for (const auto &[way, table] : ways) {
        expectTable(*table, expected, way);
        expectTable(*savedAndLoaded(*table), expected, std::string(way) + ", saved and loaded");
    }
}

TEST(NullEmptyAndZero, StayApartThroughEditsUndoAndTheChangeLog)
{
    auto table = postedCases();
    table->mergeChangeLog();
    const std::vector<RowValues> original = rowsOfCases(false);
    std::vector<RowValues> expected = original;

    // An edit of another field keeps the value, and the log holds the row as it was.
    for (int row = 0; row < table->recordCount(); ++row) {
        table->moveTo(row);
        table->edit();
        const Field field = NullEmptyAndZero[size_t(row)].field;
        EXPECT_TRUE(sameValue(table->value(field), original[size_t(row)][field])) << caseName(size_t(row));
        table->setValue(Tag, "t");
        table->post();
        expected[size_t(row)][Tag] = "t";
        const std::optional<Table::Change> change = table->change(table->lastChangeId());
        ASSERT_TRUE(change);
        EXPECT_EQ(change->kind, Table::ChangeKind::Edit);
        EXPECT_TRUE(sameRow(change->before, original[size_t(row)])) << caseName(size_t(row));
    }
    expectTable(*table, expected, "after an edit of the tag of every row");

    // An edit of the value itself, taken back, gives the value back as it was.
    for (int row = 0; row < table->recordCount(); ++row) {
        const Field field = NullEmptyAndZero[size_t(row)].field;
        table->moveTo(row);
        table->edit();
        table->setValue(field, OtherValues[field]);
        table->post();
        const std::optional<Table::Change> change = table->change(table->lastChangeId());
        ASSERT_TRUE(change);
        EXPECT_TRUE(sameRow(change->before, expected[size_t(row)])) << caseName(size_t(row));
        ASSERT_TRUE(table->undoLastChange());
        EXPECT_TRUE(sameValue(table->valueAt(row, field), expected[size_t(row)][field])) << caseName(size_t(row));
    }
    expectTable(*table, expected, "after an edit of every value and its undo");

    while (table->undoLastChange()) {
    }
    expectTable(*table, original, "after the undo of every tag");

    // Deleted rows: the log holds each as it was, and undo brings each back so.
    std::vector<Table::ChangeId> deletions;
    for (table->first(); !table->isEmpty();) {
        table->remove();
        deletions.push_back(table->lastChangeId());
    }
    for (size_t row = 0; row < deletions.size(); ++row) {
        const std::optional<Table::Change> change = table->change(deletions[row]);
        ASSERT_TRUE(change);
        EXPECT_EQ(change->kind, Table::ChangeKind::Delete);
        EXPECT_TRUE(sameRow(change->before, original[row])) << caseName(row);
    }
    while (table->undoLastChange()) {
    }
    expectTable(*table, original, "after deleting every row and taking it back");
    expectTable(*savedAndLoaded(*table), original, "after that, saved and loaded");
}

// Rows of a null, an empty and a blank name against a null, a zero and a negative integer; the tag
// names the pair: N null, E empty, S space (name) and N null, Z zero, M minus one (integer).
const std::pair<const char *, RowValues> NameAndIntegerRows[] = {
    {"SZ", {" ", {}, {}, 0}},  {"EN", {"", {}, {}, {}}},  {"NM", {{}, {}, {}, -1}},
    {"EZ", {"", {}, {}, 0}},   {"SN", {" ", {}, {}, {}}}, {"NZ", {{}, {}, {}, 0}},
    {"SM", {" ", {}, {}, -1}}, {"EM", {"", {}, {}, -1}},  {"NN", {{}, {}, {}, {}}},
};

std::vector<QVariant> nameAndIntegerCells()
{
    std::vector<RowValues> rows;
    for (const auto &[tag, values] : NameAndIntegerRows) {
        RowValues &row = rows.emplace_back(values);
        row.resize(FieldCount);
        row[Tag] = QString::fromLatin1(tag);
    }
    return cellsOf(rows);
}

QStringList tags(const char *joined)
{
    return QString::fromLatin1(joined).split(u' ');
}

TEST(NullEmptyAndZero, FiltersAndIndexesTellThemApart)
{
    const std::pair<const char *, const char *> indexes[] = {
        {"Name; Integer", "NN NM NZ EN EM EZ SN SM SZ"},
        {"Integer; Name", "NN EN SN NM EM SM NZ EZ SZ"},
        {"Name", "NM NZ NN EN EZ EM SZ SN SM"},
        {"Integer", "EN SN NN NM SM EM SZ EZ NZ"},
    };
    // Rows sorted with the whole table, posted one by one under the index, merged in among many,
    // and loaded from a file.
    const auto sortedAfterwards = [](const QString &index) {
        auto table = openTable();
        table->insertRows(nameAndIntegerCells());
        table->setIndexFieldNames(index);
        return table;
    };
    const auto postedUnderTheIndex = [](const QString &index) {
        auto table = openTable();
        table->setIndexFieldNames(index);
        const std::vector<QVariant> cells = nameAndIntegerCells();
        for (size_t cell = 0; cell < cells.size(); cell += FieldCount) {
            table->append();
            for (int field = 0; field < FieldCount; ++field)
                table->setValue(field, cells[cell + size_t(field)]);
            table->post();
        }
        return table;
    };
    const auto mergedAmongMany = [](const QString &index) {
        auto table = openTable();
        table->setIndexFieldNames(index);
        std::vector<QVariant> many;
        for (int row = 0; row < 300; ++row) // sorts after every case
            many.insert(many.end(), {"~", {}, {}, 1, {}, "F"});
        table->appendRows(std::move(many));
        table->insertRows(nameAndIntegerCells());
        return table;
    };
    const auto loaded = [](const QString &index) {
        auto table = openTable();
        table->insertRows(nameAndIntegerCells());
        auto reloaded = savedAndLoaded(*table);
        reloaded->setIndexFieldNames(index);
        return reloaded;
    };
    const std::pair<const char *, std::function<std::unique_ptr<Table>(const QString &)>> ways[] = {
        {"sorted afterwards", sortedAfterwards},
        {"posted under the index", postedUnderTheIndex},
        {"merged among many", mergedAmongMany},
        {"saved and loaded", loaded}};
    for (const auto &[way, make] : ways) {
        for (const auto &[index, order] : indexes) {
            const auto table = make(QString::fromLatin1(index));
            EXPECT_EQ(column(*table, Tag).mid(0, 9), tags(order)) << way << ", index " << index;
        }
    }

    // A null compares as the empty text; a number by its decimal text.
    const std::pair<const char *, const char *> filters[] = {
        {"Name = ''", "EN NM EZ NZ EM NN"},
        {"Name = ' '", "SZ SN SM"},
        {"Integer = '0'", "SZ EZ NZ"},
        {"Integer = '-1'", "NM SM EM"},
        {"Integer = ''", "EN SN NN"},
        {"Name = '' and Integer = ''", "EN NN"},
        {"Name = '*' and Integer = '-*'", "NM SM EM"},
    };
    const auto table = sortedAfterwards(QString());
    table->setFiltered(true);
    for (const auto &[filter, selected] : filters) {
        table->setFilter(QString::fromLatin1(filter));
        EXPECT_EQ(column(*table, Tag), tags(selected)) << filter;
    }
}

// ----- Rows that hold the same text

// Four keys of one configuration, whose owner is the configuration's name too.
const QString Entrance = QStringLiteral("Ulaz");
const QStringList FourKeys = {"K0", "K1", "K2", "K3"};

std::vector<QVariant> fourKeysSharing(const QString &text)
{
    std::vector<QVariant> cells;
    for (const QString &key : FourKeys)
        cells.insert(cells.end(), {text, key, 1, text});
    return cells;
}

QStringList storedColumn(const Table &table, int field)
{
    QStringList values;
    table.forEachStoredRow([&](RowView row, Table::RowChange) { values << row[size_t(field)].toString(); });
    return values;
}

QStringList keysWhere(Table &table, const QString &filter)
{
    table.setFilter(filter);
    table.setFiltered(true);
    const QStringList keys = viewColumn(table, QStringLiteral("KeyID"));
    table.setFiltered(false);
    return keys;
}

void expectConfigurations(const Table &table, const QStringList &configurations, const std::string &context)
{
    EXPECT_EQ(viewColumn(table, QStringLiteral("DeviceConfigID")), configurations) << context;
    EXPECT_EQ(storedColumn(table, 0), configurations) << context << " (stored rows)";
    EXPECT_EQ(viewColumn(table, QStringLiteral("Owner")), QStringList(configurations.size(), Entrance))
        << context << ": the owners hold the text apart";
}

void setConfiguration(Table &table, int viewPosition, const QString &configuration)
{
    table.moveTo(viewPosition);
    table.edit();
    table.setValue(u"DeviceConfigID", configuration);
    table.post();
}

// The same text in a string of its own.
QString copyOf(const QString &text)
{
    return QString(text.constData(), text.size());
}

TEST(SharedTexts, AnEditOfOneRowLeavesTheOthersThatHoldTheSameText)
{
    const auto posted = [] {
        auto table = openKeyTable();
        for (const QString &key : FourKeys)
            appendKey(*table, copyOf(Entrance), key, 1, copyOf(Entrance));
        return table;
    };
    // One QString given for every row in one step, and changed by its owner once given.
    const auto sharedIn = [](void (Table::*addRows)(std::vector<QVariant>)) {
        return [addRows] {
            auto table = openKeyTable();
            QString shared = Entrance;
            (table.get()->*addRows)(fourKeysSharing(shared));
            shared[0] = u'X';
            return table;
        };
    };
    const std::pair<const char *, std::function<std::unique_ptr<Table>()>> ways[] = {
        {"posted", posted}, {"inserted", sharedIn(&Table::insertRows)}, {"appended", sharedIn(&Table::appendRows)}};
    const QString exit = QStringLiteral("Izlaz");
    for (const auto &[way, make] : ways) {
        const auto table = make();
        table->mergeChangeLog();
        expectConfigurations(*table, {Entrance, Entrance, Entrance, Entrance}, way);

        setConfiguration(*table, 1, exit);
        expectConfigurations(*table, {Entrance, exit, Entrance, Entrance}, std::string(way) + ", one row edited");
        EXPECT_EQ(keysWhere(*table, "DeviceConfigID = 'Ulaz'"), (QStringList{"K0", "K2", "K3"})) << way;
        EXPECT_EQ(keysWhere(*table, "DeviceConfigID = 'Izlaz'"), QStringList{"K1"}) << way;
        table->setIndexFieldNames(QStringLiteral("DeviceConfigID; KeyID"));
        EXPECT_EQ(viewColumn(*table, "KeyID"), (QStringList{"K1", "K0", "K2", "K3"})) << way;
        table->setIndexFieldNames(QString());

        ASSERT_TRUE(table->undoLastChange());
        expectConfigurations(*table, {Entrance, Entrance, Entrance, Entrance}, std::string(way) + ", edit undone");
        EXPECT_EQ(keysWhere(*table, "DeviceConfigID = 'Izlaz'"), QStringList()) << way;
        EXPECT_EQ(keysWhere(*table, "DeviceConfigID = 'Ulaz'"), FourKeys) << way;

        // A deleted row keeps its text while another row changes, and comes back with it.
        table->moveTo(2);
        table->remove();
        const Table::ChangeId deleted = table->lastChangeId();
        expectConfigurations(*table, {Entrance, Entrance, Entrance}, std::string(way) + ", one row deleted");
        setConfiguration(*table, 0, exit);
        ASSERT_TRUE(table->undoChange(deleted));
        expectConfigurations(*table, {exit, Entrance, Entrance, Entrance},
                             std::string(way) + ", the deletion undone after an edit");
        EXPECT_EQ(keysWhere(*table, "DeviceConfigID = 'Ulaz'"), (QStringList{"K1", "K2", "K3"})) << way;

        // Gone for good, it leaves the others as they are.
        table->mergeChangeLog();
        table->moveTo(3);
        table->remove();
        table->mergeChangeLog();
        expectConfigurations(*table, {exit, Entrance, Entrance}, std::string(way) + ", a row gone for good");
        expectConfigurations(*savedAndLoaded(*table), {exit, Entrance, Entrance},
                             std::string(way) + ", saved and loaded");
    }
}

TEST(SharedTexts, TextsThatDifferOnlyInCaseOrABlankAreDifferentTexts)
{
    const QStringList texts = {
        "Ulaz", "ulaz", "Ulaz ", "ULAZ", "Ulaz", QString::fromUtf8("Šabac"), QString::fromUtf8("šabac"), " Ulaz"};
    const auto posted = [&texts] {
        auto table = openKeyTable();
        for (int row = 0; row < texts.size(); ++row)
            appendKey(*table, texts[row], QStringLiteral("K%1").arg(row), 1, "Ana");
        table->mergeChangeLog();
        return table;
    };
    const auto inserted = [&texts] {
        auto table = openKeyTable();
        std::vector<QVariant> cells;
        for (int row = 0; row < texts.size(); ++row)
            cells.insert(cells.end(), {texts[row], QStringLiteral("K%1").arg(row), 1, "Ana"});
        table->insertRows(std::move(cells));
        table->mergeChangeLog();
        return table;
    };
    const std::pair<const char *, std::unique_ptr<Table>> ways[] = {
        {"posted", posted()}, {"inserted", inserted()}, {"saved and loaded", savedAndLoaded(*posted())}};
    for (const auto &[way, table] : ways) {
        EXPECT_EQ(storedColumn(*table, 0), texts) << way;
        EXPECT_EQ(keysWhere(*table, "DeviceConfigID = 'Ulaz'"), (QStringList{"K0", "K4"})) << way;
        EXPECT_EQ(keysWhere(*table, "DeviceConfigID = 'Ulaz '"), QStringList{"K2"}) << way;
        EXPECT_EQ(keysWhere(*table, "DeviceConfigID = ' Ulaz'"), QStringList{"K7"}) << way;
        table->setCaseInsensitiveFilter(true);
        EXPECT_EQ(keysWhere(*table, "DeviceConfigID = 'ulaz'"), (QStringList{"K0", "K1", "K3", "K4"})) << way;
        EXPECT_EQ(keysWhere(*table, QString::fromUtf8("DeviceConfigID = 'ŠABAC'")), (QStringList{"K5", "K6"})) << way;
        table->setCaseInsensitiveFilter(false);
        for (const char *index : {"DeviceConfigID", "DeviceConfigID; KeyID", "Group; DeviceConfigID"}) {
            table->setIndexFieldNames(QString::fromLatin1(index));
            EXPECT_EQ(viewColumn(*table, "KeyID"), (QStringList{"K7", "K3", "K0", "K4", "K2", "K1", "K5", "K6"}))
                << way << ", index " << index;
        }
        table->setIndexFieldNames(QString());

        // Two rows swap their texts; the row that held the same text as the first keeps it.
        setConfiguration(*table, 0, "ulaz");
        setConfiguration(*table, 1, "Ulaz");
        QStringList swapped = texts;
        swapped.swapItemsAt(0, 1);
        EXPECT_EQ(storedColumn(*table, 0), swapped) << way;
        EXPECT_EQ(keysWhere(*table, "DeviceConfigID = 'Ulaz'"), (QStringList{"K1", "K4"})) << way;
        ASSERT_TRUE(table->undoLastChange());
        ASSERT_TRUE(table->undoLastChange());
        EXPECT_EQ(storedColumn(*table, 0), texts) << way;
    }
}

// ----- Date-times at the edges of their range

// A date-time given to the field and the one it then holds; the tag gives its place in time.
struct MomentCase
{
    const char *tag;
    QVariant given;
    QVariant stored;
};

// Local date-times are read in the zone of the moment of the call.
std::vector<MomentCase> momentCases()
{
    const QDateTime first = utc(QDate(1, 1, 1));
    const QDateTime last = utc(QDate(9999, 12, 31), QTime(23, 59, 59, 999));
    return {
        {"e", utc(QDate(1970, 1, 1), QTime(0, 0, 0, 1)), utc(QDate(1970, 1, 1), QTime(0, 0, 0, 1))},
        {"j", last, last},
        {"a", first, first},
        {"null", QVariant(), QVariant()},
        {"g", QDateTime(QDate(2024, 3, 31), QTime(2, 30)), utc(QDate(2024, 3, 31), QTime(2, 30))}, // a gap in Belgrade
        {"c", utc(QDate(1969, 12, 31), QTime(23, 59, 59, 999)), utc(QDate(1969, 12, 31), QTime(23, 59, 59, 999))},
        {"h", QDateTime(QDate(2024, 10, 27), QTime(2, 30, 0, 500)),
         utc(QDate(2024, 10, 27), QTime(2, 30, 0, 500))}, // twice in Belgrade
        {"d", Epoch, Epoch},
        {"b", utc(QDate(1, 1, 1), QTime(0, 0, 0, 1)), utc(QDate(1, 1, 1), QTime(0, 0, 0, 1))},
        {"i", utc(QDate(9999, 12, 31), QTime(23, 59, 59, 998)), utc(QDate(9999, 12, 31), QTime(23, 59, 59, 998))},
        {"f", QDate(2000, 2, 29), utc(QDate(2000, 2, 29))},
        {"k", "9999-12-31T23:59:59.999", last},
        {"a", "0001-01-01T00:00:00.000", first},
    };
}

// In time order, ties in the order they were added, the null first.
const char *const MomentOrder = "null a a b c d e f g h i j k";
const QList<FieldDef> MomentFields = {
    {"Moment", FieldType::DateTime, 0}, {"Tag", FieldType::String, 8}, {"Group", FieldType::Word, 0}};

TEST(DateTimeRange, EveryMillisecondFromTheFirstYearToTheLastIsKeptAndOrdered)
{
    for (const char *zone : JumpingTimeZones) {
        const ScopedTimeZone timeZone(zone);
        auto posted = openTable(MomentFields);
        std::vector<QVariant> cells;
        std::vector<RowValues> expected;
        for (const MomentCase &c : momentCases()) {
            posted->append();
            posted->setValue(0, c.given);
            EXPECT_TRUE(sameValue(posted->value(0), c.stored)) << zone << ", " << c.tag;
            posted->setValue(1, c.tag);
            posted->setValue(2, 1);
            posted->post();
            EXPECT_TRUE(sameValue(posted->value(0), c.stored)) << zone << ", " << c.tag << " posted";
            cells.insert(cells.end(), {c.given, c.tag, 1});
            expected.push_back({c.stored, c.tag, 1});
        }
        auto inserted = openTable(MomentFields);
        inserted->insertRows(cells);

        for (const auto &[way, table] : {std::pair{"posted", posted.get()}, std::pair{"inserted", inserted.get()}}) {
            const std::string context = std::string(zone) + ", " + way;
            expectTable(*table, expected, context);
            const auto loaded = savedAndLoaded(*table);
            expectTable(*loaded, expected, context + ", saved and loaded");
            for (Table *sorted : {table, loaded.get()}) {
                for (const char *index : {"Moment", "Moment; Tag", "Group; Moment"}) {
                    sorted->setIndexFieldNames(QString::fromLatin1(index));
                    EXPECT_EQ(viewColumn(*sorted, "Tag"), tags(MomentOrder)) << context << ", index " << index;
                }
                sorted->setIndexFieldNames(QString());
            }

            // Filters read a date-time as its ISO text to the millisecond, without a zone.
            const std::pair<const char *, const char *> filters[] = {
                {"Moment = '0001-01-01T00:00:00.000'", "a a"}, {"Moment = '0001-01-01T00:00:00.001'", "b"},
                {"Moment = '9999-12-31T23:59:59.999'", "j k"}, {"Moment = '1970-01-01T00:00:00.000'", "d"},
                {"Moment = '1969-12-31T23:59:59.999'", "c"},   {"Moment = '2024-03-31T02:30:00.000'", "g"},
                {"Moment = '2000-02-29T00:00:00.000'", "f"},   {"Moment = ''", "null"},
            };
            table->setIndexFieldNames(QStringLiteral("Moment"));
            table->setFiltered(true);
            for (const auto &[filter, selected] : filters) {
                table->setFilter(QString::fromLatin1(filter));
                EXPECT_EQ(viewColumn(*table, "Tag"), tags(selected)) << context << ", " << filter;
            }
        }
    }
}

TEST(DateTimeRange, ADateOutsideTheFirstYearToTheLastIsRefused)
{
    const QVariant refused[] = {
        QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(-1, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
        QDateTime(QDate(10000, 1, 1), QTime(0, 0)),
        QDate(10000, 1, 1),
        QDate(-1, 12, 31),
        QDate(0, 1, 1), // no such date
        QDateTime(),
        "10000-01-01T00:00:00",
        "0000-12-31T23:59:59",
        "-0001-12-31T23:59:59",
        "2024-02-30T00:00:00",
    };
    const QDateTime kept = utc(QDate(2024, 1, 31));
    for (const QVariant &given : refused) {
        const std::string what = describe(given).toStdString();
        auto table = openTable(MomentFields);
        table->insertRows({kept, "kept", 1});
        table->mergeChangeLog();
        EXPECT_THROW(table->insertRows({kept, "new", 1, given, "refused", 1}), CommandError) << what;
        EXPECT_EQ(table->recordCount(), 1) << what;
        EXPECT_EQ(table->changeCount(), 0) << what;
        table->first();
        table->edit();
        EXPECT_THROW(table->setValue(0, given), CommandError) << what;
        EXPECT_TRUE(sameValue(table->value(0), kept)) << what;
        table->post();
        EXPECT_TRUE(sameValue(table->valueAt(0, 0), kept)) << what;
    }

    // A file holds years of four digits; a date it cannot name is refused with the whole file.
    for (const char *moment : {"00000101", "100000101", "20240230", "00001231T23:59:59999"}) {
        auto table = openTable(MomentFields);
        table->insertRows({kept, "kept", 1});
        QByteArray packet = packetBytes(*table);
        packet.replace("20240131", moment);
        ASSERT_TRUE(packet.contains(moment));
        EXPECT_THROW(loadPacket(*table, packet), CommandError) << moment;
        ASSERT_EQ(table->recordCount(), 1) << moment;
        EXPECT_TRUE(sameValue(table->valueAt(0, 0), kept)) << moment;
    }
}

// ----- The change log across fields of every type

// Rows of every type, each edited in one field, and one deleted.
const std::vector<RowValues> LoggedRows = {
    {"Ana", {}, 1, 5, utc(QDate(2024, 1, 31), QTime(8, 0)), "r0"},
    {"Bob", "memo", {}, 7, {}, "r1"},
    {"Cvijeta", {}, {}, {}, utc(QDate(1, 1, 1)), "r2"},
    {"", "", 0, 0, {}, "r3"},
    {"Dejan", "m", 3, -1, utc(QDate(9999, 12, 31), QTime(23, 59, 59, 999)), "r4"},
    {{}, {}, {}, {}, {}, "r5"},
};

std::unique_ptr<Table> loggedTable()
{
    auto table = openTable();
    for (const RowValues &row : LoggedRows) {
        table->append();
        for (int field = 0; field < FieldCount; ++field)
            table->setValue(field, row[size_t(field)]);
        table->post();
    }
    table->mergeChangeLog();
    return table;
}

Table::ChangeId editRow(Table &table, int viewPosition, const std::vector<std::pair<Field, QVariant>> &values)
{
    table.moveTo(viewPosition);
    table.edit();
    for (const auto &[field, value] : values)
        table.setValue(field, value);
    table.post();
    return table.lastChangeId();
}

void expectLogged(const Table &table, Table::ChangeId id, Table::ChangeKind kind, const RowValues &before,
                  const std::string &context)
{
    const std::optional<Table::Change> change = table.change(id);
    ASSERT_TRUE(change) << context;
    EXPECT_EQ(change->kind, kind) << context;
    EXPECT_TRUE(sameRow(change->before, before)) << context;
}

TEST(ChangeLogValues, EditsOfEveryTypeAreLoggedWithTheirValuesBeforeAndTakenBackInAnyOrder)
{
    const auto table = loggedTable();
    std::vector<RowValues> expected = LoggedRows;
    const Table::ChangeId number = editRow(*table, 0, {{Integer, 6}});
    expected[0][Integer] = 6;
    const Table::ChangeId text = editRow(*table, 1, {{Name, "Bojan"}});
    expected[1][Name] = "Bojan";
    const QDateTime later = utc(QDate(1, 1, 1), QTime(0, 0, 0, 1));
    const Table::ChangeId moment = editRow(*table, 2, {{Moment, later}});
    expected[2][Moment] = later;
    const Table::ChangeId emptied = editRow(*table, 3, {{Name, QVariant()}, {Integer, ""}, {Moment, Epoch}});
    expected[3][Name] = expected[3][Integer] = QVariant();
    expected[3][Moment] = Epoch;
    table->moveTo(4);
    table->remove();
    const Table::ChangeId deleted = table->lastChangeId();
    expected.erase(expected.begin() + 4);
    expectTable(*table, expected, "edited");

    const auto expectLog = [&](const std::string &context) {
        for (const auto &[id, kind, row] :
             {std::tuple{number, Table::ChangeKind::Edit, 0}, std::tuple{text, Table::ChangeKind::Edit, 1},
              std::tuple{moment, Table::ChangeKind::Edit, 2}, std::tuple{emptied, Table::ChangeKind::Edit, 3},
              std::tuple{deleted, Table::ChangeKind::Delete, 4}}) {
            if (table->change(id))
                expectLogged(*table, id, kind, LoggedRows[size_t(row)], context + ", row " + std::to_string(row));
        }
    };
    expectLog("all logged");
    EXPECT_EQ(table->changeCount(), 5);

    // Older entries taken back alone: each row gets its values back, the later entries stay.
    ASSERT_TRUE(table->undoChange(text));
    expected[1] = LoggedRows[1];
    ASSERT_TRUE(table->undoChange(emptied));
    expected[3] = LoggedRows[3];
    expectTable(*table, expected, "the edits of a text and of nulls taken back");
    EXPECT_FALSE(table->change(text));
    EXPECT_FALSE(table->change(emptied));
    EXPECT_EQ(table->changeCount(), 3);
    expectLog("two taken back");

    // The deleted row comes back at its place with its values.
    ASSERT_TRUE(table->undoLastChange());
    expected.insert(expected.begin() + 4, LoggedRows[4]);
    expectTable(*table, expected, "the deletion taken back");
    ASSERT_TRUE(table->undoChange(number));
    expected[0] = LoggedRows[0];
    expectTable(*table, expected, "the edit of a number taken back");
    expectLog("one left");

    // Merged, the log holds nothing and the values stay.
    table->mergeChangeLog();
    EXPECT_EQ(table->changeCount(), 0);
    EXPECT_FALSE(table->change(moment));
    EXPECT_FALSE(table->undoLastChange());
    expectTable(*table, expected, "merged");
    const Table::ChangeId afterMerge = editRow(*table, 2, {{Moment, QVariant()}});
    expectLogged(*table, afterMerge, Table::ChangeKind::Edit, expected[2], "an edit after the merge");
    ASSERT_TRUE(table->undoLastChange());
    expectTable(*table, expected, "the edit after the merge taken back");
    expectTable(*savedAndLoaded(*table), expected, "saved and loaded");
}

TEST(ChangeLogValues, RowsDeletedInOneStepAreLoggedWithTheirValuesAndComeBack)
{
    const auto table = loggedTable();
    // The rows without a date-time: r1, r3 and r5.
    const int momentField = Moment;
    const std::vector<Table::ChangeId> deleted =
        table->removeStoredRows([momentField](RowView row) { return row[size_t(momentField)].isNull(); });
    ASSERT_EQ(deleted.size(), 3u);
    for (size_t entry = 0; entry < deleted.size(); ++entry)
        expectLogged(*table, deleted[entry], Table::ChangeKind::Delete, LoggedRows[2 * entry + 1],
                     "deleted by a test of their values, entry " + std::to_string(entry));
    expectTable(*table, {LoggedRows[0], LoggedRows[2], LoggedRows[4]}, "three rows deleted");

    // The rest by the view, filtered on a number.
    table->setFilter(QStringLiteral("Integer = '-1'"));
    table->setFiltered(true);
    table->removeViewRows();
    const Table::ChangeId viewDeleted = table->lastChangeId();
    expectLogged(*table, viewDeleted, Table::ChangeKind::Delete, LoggedRows[4], "deleted from the view");
    table->setFiltered(false);
    expectTable(*table, {LoggedRows[0], LoggedRows[2]}, "four rows deleted");

    // Taken back out of order, each comes back at its place.
    ASSERT_TRUE(table->undoChange(deleted[1]));
    ASSERT_TRUE(table->undoChange(viewDeleted));
    expectTable(*table, {LoggedRows[0], LoggedRows[2], LoggedRows[3], LoggedRows[4]}, "two taken back");
    expectLogged(*table, deleted[0], Table::ChangeKind::Delete, LoggedRows[1], "still deleted");
    expectLogged(*table, deleted[2], Table::ChangeKind::Delete, LoggedRows[5], "still deleted");

    // Gone for good once merged; rows added afterwards take their own values.
    table->mergeChangeLog();
    table->insertRows(cellsOf({LoggedRows[5], LoggedRows[1]}));
    const std::vector<RowValues> expected = {LoggedRows[0], LoggedRows[2], LoggedRows[3],
                                             LoggedRows[4], LoggedRows[5], LoggedRows[1]};
    expectTable(*table, expected, "merged and rows added");
    expectTable(*savedAndLoaded(*table), expected, "saved and loaded");
}

} // namespace
