/*
 * Exercises Table, a row store with typed fields, through its public calls: filters, index order,
 * value conversion, change log and undo, navigation, signals and opening or closing. The KeyTable
 * fixture gives a test five known rows, while tests that need other rows or fields open a table of
 * their own. A test changes the table and then reads the view back as text with viewColumn, so
 * null and empty text stay apart. The larger tests keep a second answer beside the table, either a
 * twin table worked on row by row or a std::stable_sort of the stored rows. Random input comes
 * from fixed seeds.
 */
#include "commanderror.h"
#include "filterexpression.h"
#include "storetestutil.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <random>

using namespace pelu;
using namespace pelu::test;

namespace {

// Keys of three configurations; owners chosen so that letter case, quotes and nulls matter.
class KeyTable : public ::testing::Test
{
protected:
    // The five appends go into the change log like other changes. A test that counts changes or
    // undoes until nothing is left calls mergeChangeLog() first, or it would count or take back
    // these rows too.
    void SetUp() override
    {
        // Tests name these rows by position, so their order matters. Row 2 is the O'Brien key with
        // group 10, row 3 has a null owner and row 4 an empty one.
        appendKey(*m_table, "Ulaz", "F6-000012345678-01", 2, "Petar");
        appendKey(*m_table, "ulaz", "F6-000099999999-01", 1, "pera");
        appendKey(*m_table, "O'Brien", "A1-000000000001-01", 10, "O'Brien");
        appendKey(*m_table, "Ulaz", "F6-000012340000-01", 1, QVariant());
        appendKey(*m_table, "Ulaz", "B2-000000000002-01", 2, "");
    }

    // Follows the current filter and index, so a comparison with it checks which rows are shown
    // and their order in one go.
    QStringList keys() const { return viewColumn(*m_table, QStringLiteral("KeyID")); }

    // Built anew for each test, since the framework constructs a fresh fixture object per test,
    // and open before SetUp() appends to it.
    std::unique_ptr<Table> m_table = openKeyTable();
};

// One filter text with the KeyID values it must leave in the view, listed in view order.
struct FilterCase
{
    const char *expression;
    bool caseInsensitive;
    QStringList keys;
};

// No index is set here, so the view keeps the order of appending and the expected lists follow the
// order of the rows in SetUp().
TEST_F(KeyTable, FilterSelectsTheRowsTheExpressionNames)
{
    // A doubled quote stands for one quote, and a star at the end matches by beginning. Without
    // the star the whole text must match: Group '1' does not find 10, and 'Pet' does not find
    // Petar. An empty text finds both the null and the empty owner, and a lone star, being an
    // empty beginning, finds the null one as well. An empty expression lets the five rows through.
    const FilterCase cases[] = {
        {"DeviceConfigID = 'Ulaz'", false, {"F6-000012345678-01", "F6-000012340000-01", "B2-000000000002-01"}},
        {"DeviceConfigID = 'ulaz'", false, {"F6-000099999999-01"}},
        {"DeviceConfigID = 'ULAZ'",
         true,
         {"F6-000012345678-01", "F6-000099999999-01", "F6-000012340000-01", "B2-000000000002-01"}},
        {"DeviceConfigID = 'O''Brien'", false, {"A1-000000000001-01"}},
        {"[KeyID] = 'A1-000000000001-01'", false, {"A1-000000000001-01"}},
        {"DeviceConfigID = 'Ulaz' and Group = '2'", false, {"F6-000012345678-01", "B2-000000000002-01"}},
        {"Group = '1'", false, {"F6-000099999999-01", "F6-000012340000-01"}},
        {"Group = '10'", false, {"A1-000000000001-01"}},
        {"KeyID = 'F6-0000*' and Owner = 'pe*'", true, {"F6-000012345678-01", "F6-000099999999-01"}},
        {"KeyID = 'F6-0000*' and Owner = 'pe*'", false, {"F6-000099999999-01"}},
        {"KeyID = 'F6-00001234*'", false, {"F6-000012345678-01", "F6-000012340000-01"}},
        {"Owner = ''", false, {"F6-000012340000-01", "B2-000000000002-01"}},
        {"Owner = '*'",
         false,
         {"F6-000012345678-01", "F6-000099999999-01", "A1-000000000001-01", "F6-000012340000-01",
          "B2-000000000002-01"}},
        {"Owner = 'Petar*' and Owner = 'Pet'", false, {}},
        {"DeviceConfigID = 'nemogu@aVarijant@'", false, {}},
        {"",
         false,
         {"F6-000012345678-01", "F6-000099999999-01", "A1-000000000001-01", "F6-000012340000-01",
          "B2-000000000002-01"}},
    };
    // Switched on before the loop, so that each setFilter() below changes the view at once.
    m_table->setFiltered(true);
    for (const FilterCase &c : cases) {
        // The flag stays on the table from one case to the next, so it is set for the plain cases
        // too.
        m_table->setCaseInsensitiveFilter(c.caseInsensitive);
        m_table->setFilter(QString::fromUtf8(c.expression));
        EXPECT_EQ(keys(), c.keys) << c.expression << (c.caseInsensitive ? " (case-insensitive)" : "");
        // recordCount() counts the rows of the view, not the stored ones, so it has to agree with
        // the filtered list.
        EXPECT_EQ(m_table->recordCount(), c.keys.size()) << c.expression;
    }
}

// The operator decides what a star at the end means: after = it asks for a beginning, after == it
// is an ordinary character. Without == a configuration named with a star could not be picked out
// from those that merely begin like it.
TEST_F(KeyTable, AnExactTermTakesATrailingStarAsPartOfTheText)
{
    // This row's name and owner really end in a star, next to the plain Ulaz rows that a match by
    // beginning would also find.
    appendKey(*m_table, "Ulaz*", "C3-000000000003-01", 1, "Pe*");
    // The term uses the plain = with the quote doubled for O'Brien, and changes to == for the text
    // that ends in a star.
    EXPECT_EQ(exactFilterTerm("DeviceConfigID", "O'Brien"), "DeviceConfigID = 'O''Brien'");
    EXPECT_EQ(exactFilterTerm("DeviceConfigID", "Ulaz*"), "DeviceConfigID == 'Ulaz*'");
    // The last case shows the difference: = 'Ulaz*' finds the three Ulaz rows and the starred one,
    // while == 'Ulaz*' finds the starred one alone. The case with [Owner]== shows that brackets
    // and uneven spaces around the operator are accepted.
    const FilterCase cases[] = {
        {"DeviceConfigID == 'Ulaz*'", false, {"C3-000000000003-01"}},
        {"DeviceConfigID == 'ULAZ*'", true, {"C3-000000000003-01"}},
        {"[Owner]==  'Pe*' and DeviceConfigID = 'Ulaz*'", false, {"C3-000000000003-01"}},
        {"DeviceConfigID == 'Ulaz'", false, {"F6-000012345678-01", "F6-000012340000-01", "B2-000000000002-01"}},
        {"DeviceConfigID = 'Ulaz*'",
         false,
         {"F6-000012345678-01", "F6-000012340000-01", "B2-000000000002-01", "C3-000000000003-01"}},
    };
    m_table->setFiltered(true);
    for (const FilterCase &c : cases) {
        m_table->setCaseInsensitiveFilter(c.caseInsensitive);
        m_table->setFilter(QString::fromUtf8(c.expression));
        EXPECT_EQ(keys(), c.keys) << c.expression;
    }
}

TEST_F(KeyTable, FilterOnlyAppliesWhileFilteringIsOn)
{
    // Set while filtering is off, the expression is kept but hides nothing, so the five rows stay
    // visible. Switching it on leaves the two rows of group 2, and switching it off brings the
    // others back.
    m_table->setFilter(QStringLiteral("Group = '2'"));
    EXPECT_EQ(m_table->recordCount(), 5);
    m_table->setFiltered(true);
    EXPECT_EQ(m_table->recordCount(), 2);
    m_table->setFiltered(false);
    EXPECT_EQ(m_table->recordCount(), 5);
}

TEST_F(KeyTable, QuotedValueOfANameWithAnApostropheFindsIt)
{
    // The result includes the enclosing quotes, so it can be appended straight after the operator.
    // A null string gives two quotes, which is still a complete value.
    EXPECT_EQ(quotedFilterValue(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(quotedFilterValue(QString()), QStringLiteral("''"));
    m_table->setFiltered(true);
    m_table->setFilter(QStringLiteral("Owner = ") + quotedFilterValue(QStringLiteral("O'Brien")));
    EXPECT_EQ(keys(), QStringList{"A1-000000000001-01"});
}

TEST_F(KeyTable, ABrokenFilterIsRefusedAndTheOldOneStays)
{
    // An expression that setFilter() must refuse, with the beginning of its message. Comparing the
    // beginning leaves the rest of the text free to change.
    struct Broken
    {
        const char *expression;
        const char *message; // the start of the error text
    };
    // Two kinds of error are told apart: a well-formed term on a field the table lacks, which the
    // message names, and text that does not parse, such as an open quote or bracket, a missing
    // operator, an unquoted value or a dangling "and".
    const Broken cases[] = {
        {"Nope = 'x'", "Field 'Nope' not found"},         {"DataType = 'Settings'", "Field 'DataType' not found"},
        {"Owner = 'x", "Invalid filter expression"},      {"Owner 'x'", "Invalid filter expression"},
        {"Owner = x", "Invalid filter expression"},       {"Owner = 'x' Group = '1'", "Invalid filter expression"},
        {"Owner = 'x' and", "Invalid filter expression"}, {"[Owner = 'x'", "Invalid filter expression"},
    };
    m_table->setFiltered(true);
    // A working filter is in place first, so there is something to keep when the broken ones are
    // refused. It shows the two rows of group 1.
    m_table->setFilter(QStringLiteral("Group = '1'"));
    for (const Broken &c : cases) {
        try {
            m_table->setFilter(QString::fromUtf8(c.expression));
            // Reached if setFilter() returns instead of throwing. ADD_FAILURE does not leave the
            // test, so the remaining expressions are still tried.
            ADD_FAILURE() << "accepted: " << c.expression;
        } catch (const CommandError &error) {
            EXPECT_TRUE(error.message().startsWith(QString::fromUtf8(c.message))) << error.what();
        }
        // Both the text and the view are checked, because a filter refused halfway could restore
        // one and leave the other changed.
        EXPECT_EQ(m_table->filter(), QStringLiteral("Group = '1'"));
        EXPECT_EQ(m_table->recordCount(), 2);
    }
}

TEST_F(KeyTable, IndexOrdersByEveryFieldWithNullsFirstAndNumbersByValue)
{
    // Group 1 comes first with the null owner before pera, then group 2 with the empty owner
    // before Petar, then group 10. Sorted as text, 10 would come before 2.
    m_table->setIndexFieldNames(QStringLiteral("Group; Owner; KeyID"));
    EXPECT_EQ(keys(), (QStringList{"F6-000012340000-01", "F6-000099999999-01", "B2-000000000002-01",
                                   "F6-000012345678-01", "A1-000000000001-01"}));
    // Null sorts before empty text, and Petar before pera because capital letters have lower code
    // units than small ones.
    m_table->setIndexFieldNames(QStringLiteral("Owner; Group; KeyID"));
    EXPECT_EQ(viewColumn(*m_table, QStringLiteral("Owner")), (QStringList{"<null>", "", "O'Brien", "Petar", "pera"}));
    // An empty index returns the view to the order in which the rows were appended.
    m_table->setIndexFieldNames(QString());
    EXPECT_EQ(keys().first(), QStringLiteral("F6-000012345678-01"));
}

TEST(TableIndex, RowsWithEqualKeysKeepTheOrderTheyWereAddedIn)
{
    auto table = openKeyTable();
    appendKey(*table, "A", "3", 1, "Ana");
    appendKey(*table, "A", "1", 0, "Ana");
    appendKey(*table, "A", "2", 1, "Ana");
    appendKey(*table, "A", "4", 1, "Ana");
    // Sorts rows that are already there: key 1 has group 0 and goes first, while 3, 2 and 4 are
    // equal and keep their order of appending.
    table->setIndexFieldNames(QStringLiteral("Owner; Group"));
    EXPECT_EQ(viewColumn(*table, QStringLiteral("KeyID")), (QStringList{"1", "3", "2", "4"}));
    // These two rows enter a view that is already sorted. Each goes behind its equals: 0 after 1
    // in group 0, and 5 after 4 in group 1.
    appendKey(*table, "A", "5", 1, "Ana");
    appendKey(*table, "A", "0", 0, "Ana");
    EXPECT_EQ(viewColumn(*table, QStringLiteral("KeyID")), (QStringList{"1", "0", "3", "2", "4", "5"}));
}

TEST(TableIndex, TextsSortByCodeUnitsAndUnknownFieldsAreRefused)
{
    // The owners are appended out of order, and several are beginnings of others, so a shorter
    // text must come before a longer one that starts with it.
    auto table = openKeyTable();
    for (const char *owner :
         {"ana", "Čeda", "Petar Petrović", "Zoran", "Petra", "Ana", "Đorđe", "Pet", "Šaban", "Petar", "Petar Pera"})
        appendKey(*table, "A", "1", 1, QString::fromUtf8(owner));
    // The order is by UTF-16 code unit and not by a language's alphabet. So ana follows Zoran, and
    // Č (U+010C), Đ (U+0110) and Š (U+0160) follow the plain Latin letters.
    table->setIndexFieldNames(QStringLiteral("Owner"));
    EXPECT_EQ(
        viewColumn(*table, QStringLiteral("Owner")),
        QString::fromUtf8("Ana,Pet,Petar,Petar Pera,Petar Petrović,Petra,Zoran,ana,Čeda,Đorđe,Šaban").split(u','));
    // One unknown name refuses the whole list, even though Owner in front of it is valid, and the
    // previous index remains.
    EXPECT_THROW(table->setIndexFieldNames(QStringLiteral("Owner; Vlasnik")), CommandError);
    EXPECT_EQ(table->indexFieldNames(), QStringLiteral("Owner"));
}

// Many rows whose texts are separate copies that share long beginnings, with nulls and repeats at
// every index level: the whole-table sort must equal a plain stable sort of the values.
TEST(TableIndex, ALargeTableSortsLikeAStableSortOfItsValues)
{
    auto table = openKeyTable();
    // The two commas in a row put an empty text into the list, so empty owners occur beside null
    // ones.
    const QStringList owners =
        QString::fromUtf8("Petar Petrović,Petar Petrovič,Petar Petrovići,Petar Pe,Petar Pet,Petar P,"
                          "Ćirilo Ćirić,Ćirilo Ćirić Stariji,,Ana")
            .split(u',');
    // The fixed seed repeats the same sequence of numbers in each run, so a failing row can be
    // found again.
    std::mt19937 random(7);
    for (int row = 0; row < 3000; ++row) {
        // About one owner in ten is null.
        const QVariant owner = random() % 10 ? QVariant(QString(owners.at(int(random() % owners.size())))) : QVariant();
        // The groups are 0, 32767 and 65534, which span nearly the whole range of a Word field (up
        // to 65535). Treating them as signed 16-bit numbers would put 65534 first.
        const QVariant group = random() % 10 ? QVariant(int(random() % 3) * 32767) : QVariant();
        appendKey(*table, QString::number(random() % 4), QStringLiteral("F6-0000123456%1-01").arg(random() % 40), group,
                  owner);
    }
    // With 3000 rows drawn from four configurations, forty keys and a few owners, rows that are
    // equal on the whole index are common, so the stability of the sort is tested as well.
    for (const QString &index : {QStringLiteral("Group; Owner; KeyID"), QStringLiteral("Owner; KeyID"),
                                 QStringLiteral("KeyID; Group; DeviceConfigID")}) {
        table->setIndexFieldNames(index);
        // The rows are copied out in stored order, not in view order. That is what makes the
        // stable sort below resolve ties by the order of appending.
        std::vector<RowValues> expected;
        table->forEachStoredRow([&](RowView row, Table::RowChange) { expected.push_back(row.values()); });
        std::vector<int> fields;
        for (const QString &name : index.split(u';'))
            fields.push_back(table->fieldIndex(name.trimmed()));
        // The rule the index must follow, written out plainly: at the first field that differs,
        // null goes before a value, Group compares as a number and the other fields by code unit.
        // Rows equal on the listed fields count as equal.
        std::stable_sort(expected.begin(), expected.end(), [&](const RowValues &a, const RowValues &b) {
            for (int field : fields) {
                const QVariant &x = a[size_t(field)];
                const QVariant &y = b[size_t(field)];
                if (x.isNull() != y.isNull())
                    return x.isNull();
                // Field 2 is Group. Its values lie between 0 and 65534, so the subtraction cannot
                // overflow an int. At this point x and y are either both null or both set.
                const int order = x.isNull()   ? 0
                                  : field == 2 ? x.toInt() - y.toInt()
                                               : x.toString().compare(y.toString(), Qt::CaseSensitive);
                if (order != 0)
                    return order < 0;
            }
            return false;
        });
        // The assertion ends the test at the first wrong cell, since one misplaced row would shift
        // many after it.
        for (int position = 0; position < table->recordCount(); ++position) {
            for (int field = 0; field < 4; ++field)
                ASSERT_EQ(table->valueAt(position, field), expected[size_t(position)][size_t(field)])
                    << index.toStdString() << ", row " << position;
        }
    }
}

// The index and filter under which work on many rows at once must equal the same work row by row.
struct ViewCase
{
    // Field names separated by semicolons; empty for the order of appending.
    const char *index;
    // Empty for a view that shows the stored rows without a condition.
    const char *filter;
};
// The cases cover views that take in part of the rows, or none. In the insert test no added row
// has configuration C, so the new rows stay hidden. In the removal test no row has it at all, so
// that view is empty.
const ViewCase ViewCases[] = {{"", ""},
                              {"Group; Owner; KeyID", ""},
                              {"", "DeviceConfigID = 'A'"},
                              {"Owner; KeyID", "DeviceConfigID = 'A'"},
                              {"KeyID", "DeviceConfigID = 'C'"},
                              {"KeyID", "Owner = 'an*'"}};

// Called after the starting rows are in, so the view is built from them as a whole and later
// changes have to keep it up to date.
void showAs(Table &table, const ViewCase &c)
{
    table.setIndexFieldNames(QString::fromLatin1(c.index));
    table.setFilter(QString::fromLatin1(c.filter));
    table.setFiltered(true);
}

// Rows put in at once must leave the table as appending, setting and posting each one would: the
// same view, current row, change log and undo, whatever the index and the filter.
TEST(TableInsertRows, EqualsPostingEachRow)
{
    // The rows fall at different places of the indexes and on both sides of the filters. The last
    // one gives its group as the text "3", so conversion to the field type is compared too.
    const std::vector<RowValues> added = {{"A", "5", 1, "Ana"},
                                          {"B", "1", 0, QVariant()},
                                          {"A", "0", 2, "ana"},
                                          {"A", "7", 1, QVariant()},
                                          {"B", "2", "3", "Bojan"}};
    // The rows go in among few and among many rows already there.
    for (const int extra : {0, 100})
        for (const ViewCase &c : ViewCases) {
            // Both tables start with the same rows and the same log. The first gets the new rows
            // one by one and serves as the expected answer, the second gets them in one call.
            std::unique_ptr<Table> tables[2] = {openKeyTable(), openKeyTable()};
            for (auto &table : tables) {
                appendKey(*table, "A", "3", 1, "Ana");
                appendKey(*table, "B", "4", 0, "Bojan");
                // The key row * 7 % 13 repeats after 13 rows, so a hundred extra rows contain many
                // equal keys for the new ones to be placed among.
                for (int row = 0; row < extra; ++row)
                    appendKey(*table, row % 2 ? "C" : "A", QString::number(row * 7 % 13), row % 3,
                              row % 4 ? "Ana" : "Cvijeta");
                showAs(*table, c);
                // Gives both tables the same current row before the insertion, as the position is
                // compared afterwards.
                table->first();
            }
            for (const RowValues &row : added) {
                tables[0]->append();
                for (int field = 0; field < 4; ++field)
                    tables[0]->setValue(field, row[size_t(field)]);
                tables[0]->post();
            }
            // insertRows() takes one flat list, row after row with the values in field order. Five
            // rows of four fields make twenty cells.
            std::vector<QVariant> cells;
            for (const RowValues &row : added)
                cells.insert(cells.end(), row.begin(), row.end());
            tables[1]->insertRows(cells);
            const std::string what = std::string(c.index) + " / " + c.filter + " / " + std::to_string(extra);
            // The first pass compares the tables right after the insertion, and the following ones
            // after 1 to 5 undos. If the call had logged the five rows as one change, the second
            // pass would already differ.
            for (int undo = 0; undo <= int(added.size()); ++undo) {
                EXPECT_EQ(viewColumn(*tables[1], "KeyID"), viewColumn(*tables[0], "KeyID"))
                    << what << ", undo " << undo;
                EXPECT_EQ(viewColumn(*tables[1], "Group"), viewColumn(*tables[0], "Group"))
                    << what << ", undo " << undo;
                EXPECT_EQ(tables[1]->recNo(), tables[0]->recNo()) << what << ", undo " << undo;
                EXPECT_EQ(tables[1]->eof(), tables[0]->eof()) << what << ", undo " << undo;
                EXPECT_EQ(tables[1]->bof(), tables[0]->bof()) << what << ", undo " << undo;
                EXPECT_EQ(tables[1]->changeCount(), tables[0]->changeCount()) << what << ", undo " << undo;
                EXPECT_EQ(tables[1]->state(), tables[0]->state()) << what;
                // Both tables take back one change for the next pass. The last pass thereby undoes
                // one of the starting rows, where just the returned value is compared.
                const bool undone = tables[0]->undoLastChange();
                EXPECT_EQ(tables[1]->undoLastChange(), undone) << what << ", undo " << undo;
            }
        }
    auto table = openKeyTable();
    // "many" is no number for the Word field. The refused call must leave neither a row nor a
    // change behind, so the count and the log are both checked.
    EXPECT_THROW(table->insertRows({"A", "1", "many", "Ana"}), CommandError);
    EXPECT_EQ(table->recordCount(), 0);
    EXPECT_EQ(table->changeCount(), 0);
}

// Deleting the whole view at once must leave the table as deleting its first row until it is empty
// would: the rows outside the view stay, each row is one change whose values undo brings back, and
// the views are told once.
TEST(TableRemoveViewRows, EqualsRemovingEachRow)
{
    for (const ViewCase &c : ViewCases) {
        std::unique_ptr<Table> tables[2] = {openKeyTable(), openKeyTable()};
        for (auto &table : tables) {
            // Every third row, from row 0 on, belongs to B and the rest to A. Every fifth owner is
            // null, and the others alternate between two texts, so the indexes and filters have
            // nulls and repeats to deal with.
            for (int row = 0; row < 40; ++row)
                appendKey(*table, row % 3 ? "A" : "B", QString::number(row * 7 % 13), row % 4,
                          row % 5 ? QVariant(row % 2 ? "ana" : "Bojan") : QVariant());
            showAs(*table, c);
            // Puts the current row inside the view where it has enough rows, so the removal does
            // not begin at the row that was already current.
            table->moveTo(3);
        }
        // The expected answer: the first row goes again and again until the view is empty. The log
        // thus holds the deletions in view order, the last row of the view being the last change.
        for (tables[0]->first(); !tables[0]->isEmpty(); tables[0]->first())
            tables[0]->remove();
        // Created after the preparation, so the signals sent by appending and by showAs() are not
        // counted.
        QSignalSpy resets(tables[1].get(), &Table::viewReset);
        tables[1]->removeViewRows();
        const std::string what = std::string(c.index) + " / " + c.filter;
        // An upper limit and not an exact count, because the case with configuration C has an
        // empty view and nothing to remove.
        EXPECT_LE(resets.count(), 1) << what;
        EXPECT_EQ(tables[1]->recNo(), -1) << what;
        EXPECT_TRUE(tables[1]->eof() && tables[1]->bof()) << what;
        // One logged change per removed row. The test stops here on a difference, since the
        // comparison of the last changes makes sense with logs of equal length.
        ASSERT_EQ(tables[1]->changeCount(), tables[0]->changeCount()) << what;
        // Equal old values in the last change show that the single call logged its deletions in
        // view order too.
        EXPECT_EQ(tables[1]->change(tables[1]->lastChangeId())->before,
                  tables[0]->change(tables[0]->lastChangeId())->before)
            << what;
        // With filtering off, the rows outside the former view appear, and they must have survived
        // in both tables.
        for (auto &table : tables)
            table->setFiltered(false);
        EXPECT_EQ(viewColumn(*tables[1], "KeyID"), viewColumn(*tables[0], "KeyID")) << what;
        // Two undos bring back two deleted rows at their places. In the empty C view they take
        // back two appends instead, which must also agree.
        for (auto &table : tables) {
            table->setFiltered(true);
            EXPECT_TRUE(table->undoLastChange()) << what;
            EXPECT_TRUE(table->undoLastChange()) << what;
        }
        EXPECT_EQ(viewColumn(*tables[1], "Owner"), viewColumn(*tables[0], "Owner")) << what;
        EXPECT_EQ(tables[1]->recNo(), tables[0]->recNo()) << what;
        // Runs until the log is used up. That covers the deletions and then the forty appends, so
        // the comparison after it is between tables taken back to their start.
        for (auto &table : tables) {
            while (table->undoLastChange())
                ;
        }
        EXPECT_EQ(viewColumn(*tables[1], "KeyID"), viewColumn(*tables[0], "KeyID")) << what;
        EXPECT_EQ(tables[1]->recordCount(), tables[0]->recordCount()) << what;
    }
}

// Deleted rows keep their values only while the log can bring them back.
TEST_F(KeyTable, ADeletedRowIsGoneForGoodOnceTheLogIsMerged)
{
    // The filter selects three of the five rows for deletion, so the other two show whether the
    // merge touches rows that were kept.
    m_table->setFilter(QStringLiteral("DeviceConfigID = 'Ulaz'"));
    m_table->setFiltered(true);
    m_table->removeViewRows();
    // The id is taken before the merge, to ask for the same change again when the log no longer
    // has it.
    const Table::ChangeId deleted = m_table->lastChangeId();
    EXPECT_EQ(m_table->change(deleted)->kind, Table::ChangeKind::Delete);
    m_table->mergeChangeLog();
    EXPECT_FALSE(m_table->change(deleted));
    EXPECT_FALSE(m_table->undoLastChange());
    m_table->setFiltered(false);
    EXPECT_EQ(keys(), (QStringList{"F6-000099999999-01", "A1-000000000001-01"}));
    // Counts what the store itself still hands out, as recordCount() speaks for the view alone.
    int stored = 0;
    m_table->forEachStoredRow([&](RowView, Table::RowChange) { ++stored; });
    EXPECT_EQ(stored, 2);
}

TEST(TableValues, NullStaysDistinctFromEmptyTextAndZero)
{
    auto table = openKeyTable();
    // Null, empty text, zero and null in one row: a configuration and an owner without a value
    // beside a key and a group that have one.
    appendKey(*table, QVariant(), "", 0, QVariant());
    table->first();
    EXPECT_TRUE(table->value(u"DeviceConfigID").isNull());
    EXPECT_FALSE(table->value(u"KeyID").isNull());
    // Qt treats a null and an empty QString as equal in this comparison, so it is the isNull()
    // check before it that tells the two apart.
    EXPECT_EQ(table->value(u"KeyID").toString(), QString());
    EXPECT_FALSE(table->value(u"Group").isNull());
    EXPECT_EQ(table->value(u"Group").toInt(), 0);
    table->edit();
    // A null string given to a number field empties the field; it is neither refused nor stored as
    // 0.
    table->setValue(u"Group", QString());
    table->post();
    EXPECT_TRUE(table->value(u"Group").isNull());
}

TEST(TableValues, ValuesAreConvertedToTheFieldTypeOrRefused)
{
    // The number is the width of a String field and cuts longer texts. On the Memo field it does
    // not: 200 characters go into a memo declared with 128 and come back whole.
    const QList<FieldDef> fields = {{"Text", FieldType::String, 5},
                                    {"Word", FieldType::Word, 0},
                                    {"Integer", FieldType::Integer, 0},
                                    {"Memo", FieldType::Memo, 128},
                                    {"Moment", FieldType::DateTime, 0}};
    Table table(QStringLiteral("cdsValues"), fields);
    table.createDataSet();
    // The new row stays unposted through the whole test. Values are converted when they are set,
    // so value() returns the stored form without a post().
    table.append();

    struct Accepted
    {
        const char *field;
        QVariant given;
        QVariant stored;
    };
    const QDateTime moment(QDate(2024, 1, 31), QTime(12, 34, 56), Qt::UTC);
    // A text is cut to the field's width, so abcdefgh becomes abcde, and spaces around a number
    // are ignored. The lowest int is written as -2147483647 - 1 because 2147483648 alone does not
    // fit an int. A local date and time is kept as it reads: 12:34:56 local becomes 12:34:56 UTC,
    // without shifting by the zone's offset.
    const Accepted accepted[] = {
        {"Text", "abcdefgh", "abcde"},
        {"Text", 42, "42"},
        {"Word", "65535", 65535},
        {"Word", " 7 ", 7},
        {"Word", 0, 0},
        {"Integer", -2147483647 - 1, -2147483647 - 1},
        {"Integer", "-12", -12},
        {"Memo", QString(200, u'x'), QString(200, u'x')},
        {"Moment", moment, moment},
        {"Moment", QDateTime(QDate(2024, 1, 31), QTime(12, 34, 56)), moment},
        {"Moment", "2024-01-31T12:34:56", moment},
    };
    for (const Accepted &c : accepted) {
        table.setValue(QString::fromUtf8(c.field), c.given);
        EXPECT_EQ(table.value(QString::fromUtf8(c.field)), c.stored) << c.field << " " << c.given.toString().data();
    }

    // Numbers out of range are refused and not cut to the nearest limit: 70000 and -1 for a Word,
    // and 2147483648, one above the largest int. A fraction and a date in another notation are
    // refused as well.
    const std::pair<const char *, QVariant> refused[] = {
        {"Word", "abc"},   {"Word", 70000},          {"Word", -1},  {"Word", "1.5"}, {"Integer", "2147483648"},
        {"Integer", "x1"}, {"Moment", "31.01.2024"}, {"Moment", 5},
    };
    for (const auto &[field, given] : refused)
        EXPECT_THROW(table.setValue(QString::fromUtf8(field), given), CommandError)
            << field << " " << given.toString().data();
    EXPECT_THROW(table.setValue(u"Nope", 1), CommandError);
    // Cancelling ends the edit, so after it even a valid value is refused, because no row is open
    // for changes.
    table.cancel();
    EXPECT_THROW(table.setValue(u"Word", 1), CommandError);
}

TEST(TableValues, TextsDropControlCharactersButLineBreaksAndTabs)
{
    // The width of 6 makes the order of the two steps visible: a text is cleaned of control
    // characters first and cut afterwards.
    const QList<FieldDef> fields = {{"Owner", FieldType::String, 6}, {"Memo", FieldType::Memo, 128}};
    // One character outside the basic plane, which takes two UTF-16 units in a QString.
    const QString pair = QString::fromUtf8("\U0001F600");
    // The second text has nine units; cut to six before the cleaning it would give "ab" instead of
    // "abc". Its literal is in pieces because a hex escape would swallow the following b or c as
    // another digit. In the fourth text each half of a pair stands alone and becomes U+FFFD. The
    // explicit length of the first text keeps its NUL characters, where fromUtf8() would otherwise
    // stop.
    const std::pair<QString, QString> cases[] = {
        {QString::fromUtf8("Ana\0\0\0", 6), "Ana"}, // an owner entry of the device, padded with NUL
        {QString::fromUtf8("a\x01\x1b\x1f"
                           "b\x7f"
                           "c\u0085\u009f"),
         "abc"},
        {"a\r\nb\tc", "a\r\nb\tc"},
        {QStringLiteral("a") + QChar(0xD800) + "b" + QChar(0xDC00), QString::fromUtf8("a\uFFFDb\uFFFD")},
        {"a" + pair, "a" + pair},
    };
    for (const auto &[given, kept] : cases) {
        Table table(QStringLiteral("cdsTexts"), fields);
        table.createDataSet();
        table.append();
        table.setValue(u"Owner", given);
        // The doubled text would be cut in the owner field, but the memo keeps it, so the cleaning
        // is also seen to work beyond the first six units.
        table.setValue(u"Memo", given + given);
        table.post();
        // The same texts go in by the other way, which must clean them just as setValue() does.
        // This second row holds the text once in the memo, hence the different expectation for row
        // 0.
        table.insertRows({given, given});
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(table.valueAt(row, 0).toString(), kept) << given.toStdString();
            EXPECT_EQ(table.valueAt(row, 1).toString(), row == 0 ? kept + kept : kept) << given.toStdString();
        }
    }

    // A text cut to the width keeps no half of a pair.
    Table table(QStringLiteral("cdsTexts"), fields);
    table.createDataSet();
    table.append();
    // Seven units for a width of six: cutting after the sixth would leave the first half of the
    // pair, so the text ends before it. In the next text the pair fills units five and six and
    // stays, and the x is dropped.
    table.setValue(u"Owner", "abcde" + pair);
    EXPECT_EQ(table.value(u"Owner").toString(), QStringLiteral("abcde"));
    table.setValue(u"Owner", "abcd" + pair + "x");
    EXPECT_EQ(table.value(u"Owner").toString(), "abcd" + pair);
}

TEST(TableValues, ADateTimeKeepsItsDateAndTimeOfDayInEveryTimeZone)
{
    Table table(QStringLiteral("cdsMoments"), {{"Moment", FieldType::DateTime, 0}});
    table.createDataSet();
    table.append();
    const QDate day(2024, 3, 31);
    for (const char *zone : JumpingTimeZones) {
        // Lives for one pass of the loop, so the previous zone is restored before the next one is
        // set.
        const ScopedTimeZone timeZone(zone);
        // 02:30 is in Belgrade's gap, 00:00 in Sao Paulo's and 02:15 in Lord Howe's of other days;
        // any of them, given as the clock's local time, is kept as it reads.
        for (const QTime &time : {QTime(2, 30), QTime(0, 0), QTime(2, 15, 0, 1)}) {
            // The same moment as local time, as UTC and as ISO text. The milliseconds in the text
            // matter for 02:15:00.001, which must not lose its last digit.
            for (const QVariant &given :
                 {QVariant(QDateTime(day, time)), QVariant(QDateTime(day, time, Qt::UTC)),
                  QVariant(day.toString(Qt::ISODate) + u'T' + time.toString(Qt::ISODateWithMs))}) {
                table.setValue(u"Moment", given);
                const QDateTime kept = table.value(u"Moment").toDateTime();
                EXPECT_EQ(kept.date(), day) << zone << " " << given.toString().toStdString();
                EXPECT_EQ(kept.time(), time) << zone << " " << given.toString().toStdString();
            }
        }
        // Years at both ends are refused, 10000 as well as -1, whatever the zone.
        EXPECT_THROW(table.setValue(u"Moment", QDateTime(QDate(10000, 1, 1), QTime(0, 0))), CommandError);
        EXPECT_THROW(table.setValue(u"Moment", QDateTime(QDate(-1, 1, 1), QTime(0, 0))), CommandError);
    }
}

TEST_F(KeyTable, UndoTakesBackInsertDeleteAndEditOneByOne)
{
    m_table->setIndexFieldNames(QStringLiteral("Group; Owner; KeyID"));
    // Accepts the five rows of the fixture, so the counts below start from zero and undo stops at
    // this state.
    m_table->mergeChangeLog();
    EXPECT_EQ(m_table->changeCount(), 0);
    EXPECT_FALSE(m_table->undoLastChange());
    const QStringList original = keys();

    // Group 5 puts the new key between the groups 2 and 10, behind the row removed next, so that
    // row stays at position 2.
    appendKey(*m_table, "Ulaz", "C3-000000000003-01", 5, "Novi");
    m_table->moveTo(2); // B2..., owner ""
    ASSERT_EQ(m_table->value(u"KeyID").toString(), QStringLiteral("B2-000000000002-01"));
    m_table->remove();
    // After the removal the next row in index order is current.
    EXPECT_EQ(m_table->value(u"KeyID").toString(), QStringLiteral("F6-000012345678-01"));
    // The first row has group 1 and no owner. Group 99 sends it to the end of the view, which is
    // why the new owner is looked for in the last row.
    m_table->first();
    m_table->edit();
    m_table->setValue(u"Owner", "Zoran");
    m_table->setValue(u"Group", 99);
    m_table->post();
    EXPECT_EQ(m_table->changeCount(), 3);
    EXPECT_EQ(viewColumn(*m_table, "Owner").last(), QStringLiteral("Zoran"));

    // The edit is taken back as a whole, both fields at once, and the row returns from the end to
    // position 0 and is current. Its owner is null again, not an empty text.
    ASSERT_TRUE(m_table->undoLastChange(true));
    EXPECT_EQ(m_table->value(u"Owner"), QVariant());
    EXPECT_EQ(m_table->value(u"Group").toInt(), 1);
    EXPECT_EQ(m_table->recNo(), 0);

    // The deleted row returns to position 2 and is current. Its empty owner must not come back as
    // null.
    ASSERT_TRUE(m_table->undoLastChange(true));
    EXPECT_EQ(m_table->recNo(), 2);
    EXPECT_EQ(m_table->value(u"KeyID").toString(), QStringLiteral("B2-000000000002-01"));
    EXPECT_EQ(m_table->value(u"Owner").toString(), QString());
    EXPECT_FALSE(m_table->value(u"Owner").isNull());

    // Last goes the insert, which was the first change. The log is empty then and a further undo
    // reports false.
    ASSERT_TRUE(m_table->undoLastChange(true));
    EXPECT_EQ(keys(), original);
    EXPECT_EQ(m_table->changeCount(), 0);
    EXPECT_FALSE(m_table->undoLastChange());
}

TEST_F(KeyTable, UndoOfADeletedRowBringsItBackUnderTheFilter)
{
    m_table->setFiltered(true);
    m_table->setFilter(QStringLiteral("DeviceConfigID = 'Ulaz'"));
    // Position 1 of the Ulaz view is the key without an owner.
    m_table->moveTo(1);
    m_table->remove();
    // The filter changes between the two deletions, so the first deleted row does not belong to
    // the view in which both are undone.
    m_table->setFilter(QStringLiteral("DeviceConfigID = 'O''Brien'"));
    m_table->first();
    m_table->remove();
    EXPECT_TRUE(m_table->isEmpty());
    // The first undo restores the O'Brien key, the current view; the second the hidden Ulaz key.
    ASSERT_TRUE(m_table->undoLastChange(true));
    EXPECT_EQ(keys(), QStringList{"A1-000000000001-01"});
    ASSERT_TRUE(m_table->undoLastChange(true));
    // The restored Ulaz key is hidden by the filter, so the current row stays on the visible
    // O'Brien key.
    EXPECT_EQ(m_table->value(u"KeyID").toString(), QStringLiteral("A1-000000000001-01"));
    m_table->setFilter(QStringLiteral("DeviceConfigID = 'Ulaz'"));
    // The key returns to its old place between the other two and is not added at the end.
    EXPECT_EQ(keys(), (QStringList{"F6-000012345678-01", "F6-000012340000-01", "B2-000000000002-01"}));
}

TEST_F(KeyTable, AnOlderChangeIsTakenBackAloneAndKeepsLaterOnes)
{
    m_table->setIndexFieldNames(QStringLiteral("KeyID"));
    m_table->mergeChangeLog();
    m_table->first(); // A1...
    m_table->remove();
    // An id names its change for as long as the log holds it. Later changes, or the removal of
    // earlier ones, do not make it point to another change.
    const Table::ChangeId deleted = m_table->lastChangeId();
    appendKey(*m_table, "Ulaz", "C3-000000000003-01", 5, "Novi");
    const Table::ChangeId inserted = m_table->lastChangeId();
    m_table->last(); // F6-000099999999-01
    m_table->edit();
    m_table->setValue(u"Owner", "Zoran");
    m_table->post();
    const Table::ChangeId edited = m_table->lastChangeId();
    // Ids grow with the order of the changes.
    EXPECT_LT(deleted, inserted);
    EXPECT_LT(inserted, edited);

    // The log keeps the deleted row's values from before the change, by field position; position 1
    // is KeyID.
    const std::optional<Table::Change> deletion = m_table->change(deleted);
    ASSERT_TRUE(deletion);
    EXPECT_EQ(deletion->kind, Table::ChangeKind::Delete);
    EXPECT_EQ(deletion->before[1].toString(), QStringLiteral("A1-000000000001-01"));

    // The deleted row comes back and becomes current; the insert and the edit stay.
    ASSERT_TRUE(m_table->undoChange(deleted));
    EXPECT_EQ(m_table->value(u"KeyID").toString(), QStringLiteral("A1-000000000001-01"));
    EXPECT_EQ(keys(), (QStringList{"A1-000000000001-01", "B2-000000000002-01", "C3-000000000003-01",
                                   "F6-000012340000-01", "F6-000012345678-01", "F6-000099999999-01"}));
    EXPECT_EQ(viewColumn(*m_table, "Owner").last(), QStringLiteral("Zoran"));
    // A change taken back leaves the log at once: it can no longer be looked up, and asking for it
    // a second time returns false.
    EXPECT_FALSE(m_table->change(deleted));
    EXPECT_FALSE(m_table->undoChange(deleted));
    EXPECT_EQ(m_table->changeCount(), 2);

    ASSERT_TRUE(m_table->undoChange(inserted));
    EXPECT_FALSE(keys().contains("C3-000000000003-01"));
    // Removing two older changes leaves the edit as the last one, and undoing it restores the
    // owner pera.
    ASSERT_TRUE(m_table->undoLastChange());
    EXPECT_EQ(viewColumn(*m_table, "Owner").last(), QStringLiteral("pera"));
    EXPECT_EQ(m_table->changeCount(), 0);
}

TEST_F(KeyTable, AChangeOfARowDeletedSinceLeavesNothingToTakeBack)
{
    m_table->setIndexFieldNames(QStringLiteral("KeyID"));
    m_table->mergeChangeLog();
    // Four changes follow the merge: an insert, an edit of another row, and the deletion of both
    // rows.
    appendKey(*m_table, "Ulaz", "C3-000000000003-01", 5, "Novi");
    const Table::ChangeId inserted = m_table->lastChangeId();
    m_table->first(); // A1...
    m_table->edit();
    m_table->setValue(u"Owner", "Zoran");
    m_table->post();
    const Table::ChangeId edited = m_table->lastChangeId();
    // Both rows go, as a deleted configuration takes its keys along.
    m_table->first();
    m_table->remove();
    // With A1 gone the order by key is B2, C3 and then the F6 keys, so C3 is at position 1.
    m_table->moveTo(1); // C3...
    ASSERT_EQ(m_table->value(u"KeyID").toString(), QStringLiteral("C3-000000000003-01"));
    m_table->remove();
    const QStringList left = keys();

    // Both calls report true although the rows are gone: the changes leave the log, but no row
    // comes back or changes.
    EXPECT_TRUE(m_table->undoChange(edited));
    EXPECT_TRUE(m_table->undoChange(inserted));
    EXPECT_EQ(keys(), left);
    // Only the two deletions stay in the log.
    EXPECT_EQ(m_table->changeCount(), 2);
}

// Edits of one row, each a list of field values; the edit at `undone` is taken back on its own.
struct LaterEditsCase
{
    // Becomes the last part of the test's name, so it has to be unique among the cases and made of
    // letters and digits.
    const char *name;
    // The outer list holds the edits in order, and each becomes one posted change, however many
    // fields it sets.
    std::vector<std::vector<std::pair<const char *, QVariant>>> edits;
    // Counts from 0, the oldest edit.
    size_t undone;
    // The values expected right after the one undo, while the other edits still apply.
    QVariant ownerAfter;
    QVariant groupAfter;
};

// Takes the rows from KeyTable and the case from WithParamInterface. KeyTable already derives from
// testing::Test, so TestWithParam would bring in that base a second time.
class UndoOfAnOlderEdit : public KeyTable, public ::testing::WithParamInterface<LaterEditsCase>
{
};

// Taking back an older edit keeps what later edits of the row changed, and taking those back
// afterwards ends at the row as it was before every edit.
TEST_P(UndoOfAnOlderEdit, KeepsTheLaterEditsAndTheirUndo)
{
    const LaterEditsCase &edits = GetParam();
    // Without the merge, undoing to the end would also remove the fixture's rows, and the row
    // checked last would be gone.
    m_table->mergeChangeLog();
    ASSERT_TRUE(m_table->moveToRow(2)); // A1..., owner O'Brien, group 10
    std::vector<Table::ChangeId> ids;
    for (const auto &values : edits.edits) {
        m_table->edit();
        for (const auto &[field, value] : values)
            m_table->setValue(QString::fromLatin1(field), value);
        m_table->post();
        // Keeps the id of each edit, as the one to be undone is rarely the last of the log.
        ids.push_back(m_table->lastChangeId());
    }

    // The later edit's old value has to change with this. With Group going 10, 11, 12, undoing the
    // first edit leaves 12 in place, and undoing the second must then give 10 and not 11.
    ASSERT_TRUE(m_table->undoChange(ids[edits.undone], false));
    ASSERT_TRUE(m_table->moveToRow(2));
    EXPECT_EQ(m_table->value(u"Owner"), edits.ownerAfter);
    EXPECT_EQ(m_table->value(u"Group"), edits.groupAfter);
    // Takes back the remaining edits from newest to oldest until the log is empty.
    while (m_table->undoLastChange()) {
    }
    ASSERT_TRUE(m_table->moveToRow(2));
    EXPECT_EQ(m_table->value(u"Owner"), QVariant(QStringLiteral("O'Brien")));
    EXPECT_EQ(m_table->value(u"Group"), QVariant(10));
}

// In TwoFieldsOneAgain the first edit sets Owner to Ana and Group to 11, and the second sets Group
// to 12. Undoing the first gives O'Brien back, but Group stays 12, so an undo works field by field
// and not on the whole row.
INSTANTIATE_TEST_SUITE_P(
    Cases, UndoOfAnOlderEdit,
    ::testing::Values(
        // Another field edited later.
        LaterEditsCase{"OtherField", {{{"Group", 11}}, {{"Owner", "Zed"}}}, 0, QStringLiteral("Zed"), 10},
        // The same field edited again later: the later value stays.
        LaterEditsCase{"SameField", {{{"Group", 11}}, {{"Group", 12}}}, 0, QStringLiteral("O'Brien"), 12},
        // One edit of two fields, one of them edited again later.
        LaterEditsCase{"TwoFieldsOneAgain",
                       {{{"Owner", "Ana"}, {"Group", 11}}, {{"Group", 12}}},
                       0,
                       QStringLiteral("O'Brien"),
                       12},
        // Three edits, the first and the last of the same field.
        LaterEditsCase{
            "FirstOfThree", {{{"Group", 11}}, {{"Owner", "Zed"}}, {{"Group", 12}}}, 0, QStringLiteral("Zed"), 12},
        // The middle one of three, a field emptied and filled again.
        LaterEditsCase{"MiddleOfThree",
                       {{{"Group", 11}}, {{"Owner", QVariant()}}, {{"Owner", "Ana"}}},
                       1,
                       QStringLiteral("Ana"),
                       11}),
    [](const ::testing::TestParamInfo<LaterEditsCase> &info) { return std::string(info.param.name); });

TEST_F(KeyTable, RevisionChangesWithEveryChangeOfTheRows)
{
    quint64 revision = m_table->revision();
    // Compares with the revision of the previous call and remembers the new one, so a call reports
    // on the steps since the last call. It tests for a difference and not for its size.
    const auto changed = [&] {
        const bool moved = m_table->revision() != revision;
        revision = m_table->revision();
        return moved;
    };
    m_table->setFilter(QStringLiteral("DeviceConfigID = 'Ulaz'"));
    m_table->setFiltered(true);
    m_table->setIndexFieldNames(QStringLiteral("Owner"));
    m_table->first();
    // A caller that compares revisions would otherwise take a new filter, order or position for
    // changed data.
    EXPECT_FALSE(changed()) << "filter, order and moves leave the rows as they are";
    appendKey(*m_table, "Ulaz", "C3-000000000003-01", 5, "Novi");
    EXPECT_TRUE(changed()) << "append";
    m_table->edit();
    m_table->setValue(u"Owner", "Zoran");
    m_table->post();
    EXPECT_TRUE(changed()) << "edit";
    m_table->remove();
    EXPECT_TRUE(changed()) << "remove";
    // Undo must give a new revision too, not leave the one that stood after the removal.
    EXPECT_TRUE(m_table->undoLastChange());
    EXPECT_TRUE(changed()) << "undo";
    m_table->insertRows({QStringLiteral("Ulaz"), QStringLiteral("D4-000000000004-01"), 1, QStringLiteral("X")});
    EXPECT_TRUE(changed()) << "rows in one step";
    m_table->emptyDataSet();
    EXPECT_TRUE(changed()) << "emptied";
}

TEST_F(KeyTable, MergeAcceptsEveryChange)
{
    // Four rows remain: the merge makes the deletion final, and the appends logged before it are
    // accepted as well.
    m_table->first();
    m_table->remove();
    m_table->mergeChangeLog();
    EXPECT_EQ(m_table->changeCount(), 0);
    EXPECT_FALSE(m_table->undoLastChange());
    EXPECT_EQ(m_table->recordCount(), 4);
}

TEST_F(KeyTable, NavigationWalksTheViewAndDeleteMovesToTheNextRow)
{
    m_table->setFiltered(true);
    m_table->setFilter(QStringLiteral("DeviceConfigID = 'Ulaz'"));
    QStringList walked;
    // eof() turns true when next() is called on the last row, so the loop visits that row too.
    for (m_table->first(); !m_table->eof(); m_table->next())
        walked << m_table->value(u"KeyID").toString();
    EXPECT_EQ(walked, keys());

    m_table->first();
    // The current row passes to the one that followed. Behind the last row there is none, so after
    // the second removal the row before it becomes current.
    m_table->remove();
    EXPECT_EQ(m_table->value(u"KeyID").toString(), QStringLiteral("F6-000012340000-01"));
    m_table->last();
    m_table->remove();
    EXPECT_EQ(m_table->value(u"KeyID").toString(), QStringLiteral("F6-000012340000-01"));
    m_table->remove();
    // In an empty view reading gives null, but removing and editing throw, so callers have to ask
    // isEmpty() first.
    EXPECT_TRUE(m_table->isEmpty());
    EXPECT_TRUE(m_table->eof());
    EXPECT_EQ(m_table->recNo(), -1);
    EXPECT_TRUE(m_table->value(u"KeyID").isNull());
    EXPECT_THROW(m_table->remove(), CommandError);
    EXPECT_THROW(m_table->edit(), CommandError);
}

TEST_F(KeyTable, APostedRowOutsideTheFilterLeavesTheView)
{
    m_table->setFiltered(true);
    m_table->setFilter(QStringLiteral("DeviceConfigID = 'Ulaz'"));
    // The row is stored though the filter does not accept it: the view still has three rows, and
    // the row shows up under the Izlaz filter at the end.
    appendKey(*m_table, "Izlaz", "D4-000000000004-01", 1, "Ana");
    EXPECT_EQ(m_table->recordCount(), 3);
    m_table->first();
    m_table->edit();
    // Posting this value takes the row out of the view it is being edited in, which leaves two of
    // three.
    m_table->setValue(u"DeviceConfigID", "Izlaz");
    m_table->post();
    EXPECT_EQ(m_table->recordCount(), 2);
    m_table->setFilter(QStringLiteral("DeviceConfigID = 'Izlaz'"));
    // The appended row and the edited one, both stored while the view did not show them.
    EXPECT_EQ(m_table->recordCount(), 2);
}

TEST_F(KeyTable, SuspendedUpdatesSendNothingUntilTheOutermostEnable)
{
    // The spies start after SetUp(), so the five appends of the fixture are not counted.
    QSignalSpy resets(m_table.get(), &Table::viewReset);
    QSignalSpy moves(m_table.get(), &Table::currentChanged);
    m_table->disableControls();
    // The calls nest: two disables need two enables, and the first enable changes nothing for the
    // listeners.
    m_table->disableControls();
    appendKey(*m_table, "Ulaz", "C3-000000000003-01", 5, "Novi");
    m_table->setFiltered(true);
    m_table->setFilter(QStringLiteral("Group = '1'"));
    m_table->next();
    m_table->enableControls();
    EXPECT_TRUE(m_table->controlsDisabled());
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(moves.count(), 0);
    m_table->enableControls();
    EXPECT_FALSE(m_table->controlsDisabled());
    // The append, the filter and the move together are reported by a single reset.
    EXPECT_EQ(resets.count(), 1);
    m_table->first();
    // Both moves were signalled after the outermost enable. first() changes the current row but
    // not the rows shown, so the number of resets stays at one.
    EXPECT_EQ(moves.count(), 2);
    EXPECT_EQ(resets.count(), 1);
}

TEST(TableLifecycle, ClosedTablesRefuseWorkAndKeepTheirFieldsFixedWhileOpen)
{
    Table table(QStringLiteral("cdsConfigs"), keyRowFields());
    EXPECT_FALSE(table.isActive());
    // The fields are known already, but a table takes no rows until createDataSet() has opened it.
    EXPECT_THROW(table.append(), CommandError);
    table.createDataSet();
    // Opening twice is refused, as is changing the fields of an open table, whose rows are laid
    // out by them.
    EXPECT_THROW(table.createDataSet(), CommandError);
    EXPECT_THROW(table.setFields({}), CommandError);
    appendKey(table, "A", "1", 1, "Ana");
    // Emptying drops the rows and the log but leaves the table open, unlike close().
    table.emptyDataSet();
    EXPECT_TRUE(table.isActive());
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(table.changeCount(), 0);
    table.close();
    EXPECT_EQ(table.state(), Table::State::Inactive);
    EXPECT_EQ(table.recordCount(), 0);
}

// Random edits against a view computed from scratch: the incrementally kept order and view must
// always equal a fresh stable sort and filter of the stored rows.
TEST(TableConsistency, IncrementalViewEqualsAFreshSortAndFilter)
{
    auto table = openKeyTable();
    // The same numbers in each run, so the step named in a failure can be reached again.
    std::mt19937 random(20240131);
    const QStringList configs = {"A", "B", "C"};
    // Ana and ana differ in letter case alone, for the case-insensitive filter. The empty text
    // stands beside the null owners that are mixed in below.
    const QStringList owners = {"Ana", "ana", "Bojan", ""};
    // The first index is empty, which checks the order of appending as well.
    const QStringList indexes = {"", "Group; Owner; KeyID", "Owner; Group; KeyID", "KeyID; Group; Owner"};
    auto pick = [&](const QStringList &list) { return list.at(int(random() % list.size())); };
    // Writes null differently from an empty text, so that a mix-up of the two makes the rows
    // compare as different.
    auto rowText = [](const RowValues &row) {
        QStringList cells;
        for (const QVariant &value : row)
            cells << (value.isNull() ? QStringLiteral("<null>") : value.toString());
        return cells.join(u'|');
    };
    // These three variables repeat the table's filter in plain form. A step that changes the
    // filter must change them too, or the expected view is worked out for another filter.
    QString config;       // the configuration filter, or empty
    bool byOwner = false; // the owner prefix filter instead
    bool caseInsensitive = false;
    table->setFiltered(true);
    for (int step = 0; step < 3000; ++step) {
        // Two of ten numbers append a row and the others do one thing each, so the table grows
        // while the rest of the operations disturb it.
        switch (random() % 10) {
        case 0:
        case 1:
            appendKey(*table, pick(configs), QString::number(random() % 50), int(random() % 4),
                      random() % 5 ? QVariant(pick(owners)) : QVariant());
            break;
        case 2:
            // The view may be empty, where edit() and remove() throw and the remainder by
            // recordCount() would divide by zero.
            if (!table->isEmpty()) {
                table->moveTo(int(random() % table->recordCount()));
                table->edit();
                // Both values can matter at once: the group may move the row within the order, and
                // the configuration may take it out of the view.
                table->setValue(u"Group", int(random() % 4));
                table->setValue(u"DeviceConfigID", pick(configs));
                table->post();
            }
            break;
        case 3:
            if (!table->isEmpty()) {
                table->moveTo(int(random() % table->recordCount()));
                table->remove();
            }
            break;
        case 4: {
            // Noted before the undo, which must report true exactly when the log had a change to
            // take back.
            const bool logged = table->changeCount() > 0;
            EXPECT_EQ(table->undoLastChange(random() % 2), logged) << "step " << step;
            break;
        }
        case 5:
            // About one time in four the filter is cleared. The case-insensitive setting stays as
            // it was, which makes no difference for configurations A, B and C, as none differs
            // from another by case alone.
            config = random() % 4 ? pick(configs) : QString();
            byOwner = false;
            table->setFilter(config.isEmpty() ? QString() : "DeviceConfigID = " + quotedFilterValue(config));
            break;
        case 6:
            table->setIndexFieldNames(pick(indexes));
            break;
        case 7:
            // Decides whether 'an*' finds ana alone or Ana as well.
            caseInsensitive = random() % 2;
            byOwner = true;
            config.clear();
            table->setCaseInsensitiveFilter(caseInsensitive);
            table->setFilter("Owner = 'an*'");
            break;
        case 8:
            // Held back to about one step in forty, so that the table has time to fill between two
            // clearings.
            if (random() % 4 == 0)
                table->removeViewRows();
            break;
        case 9: {
            std::vector<QVariant> cells;
            // From 0 to 19 rows, so a call with no cells at all is covered too.
            for (int row = int(random() % 20); row > 0; --row)
                cells.insert(cells.end(), {pick(configs), QString::number(random() % 50), int(random() % 4),
                                           random() % 5 ? QVariant(pick(owners)) : QVariant()});
            table->insertRows(std::move(cells));
            break;
        }
        }

        std::vector<RowValues> expected;
        // Deleted rows that the log can still restore are not among the stored rows handed out
        // here, so the expected view needs no check for them.
        table->forEachStoredRow([&](RowView row, Table::RowChange) { expected.push_back(row.values()); });
        // Skipping empty parts matters for the empty index: it gives no fields, the comparison
        // finds all rows equal, and the stable sort leaves them in stored order.
        const QStringList indexFields = table->indexFieldNames().split(u';', Qt::SkipEmptyParts);
        std::stable_sort(expected.begin(), expected.end(), [&](const RowValues &a, const RowValues &b) {
            for (const QString &name : indexFields) {
                const int field = table->fieldIndex(name.trimmed());
                const QVariant &x = a[size_t(field)];
                const QVariant &y = b[size_t(field)];
                // Two nulls are equal and the next field decides; one null alone goes first.
                if (x.isNull() || y.isNull()) {
                    if (x.isNull() != y.isNull())
                        return x.isNull();
                    continue;
                }
                // Field 2 is Group and compares by value, the other fields by code unit, as in the
                // table's own index.
                if (field == 2 && x.toInt() != y.toInt())
                    return x.toInt() < y.toInt();
                if (field != 2 && x.toString() != y.toString())
                    return x.toString() < y.toString();
            }
            return false;
        });
        QStringList expectedView;
        for (const RowValues &row : expected) {
            // The filter in plain code. A null owner reads as an empty text, which does not begin
            // with "an", so it fails the owner filter.
            const bool passes =
                byOwner ? row[3].toString().startsWith("an", caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive)
                        : config.isEmpty() || row[0].toString() == config;
            if (passes)
                expectedView << rowText(row);
        }
        QStringList actualView;
        for (int position = 0; position < table->recordCount(); ++position) {
            RowValues row;
            for (int field = 0; field < 4; ++field)
                row.push_back(table->valueAt(position, field));
            actualView << rowText(row);
        }
        // The test ends at the first step that differs, because the later steps would build on a
        // table that is already wrong.
        ASSERT_EQ(actualView, expectedView) << "step " << step;
    }
}

} // namespace
