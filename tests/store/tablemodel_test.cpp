/*
 * Checks how a model presents a table's view to Qt item views, and how a value turns into display
 * text. The table is changed directly and the model is then asked for its row count and cell
 * texts, so each expectation depends on the model having followed the table. The suspended cases
 * rest on the order disableControls, change, enableControls. The display text cases need no table.
 */
#include "modelcheck.h"
#include "storetestutil.h"
#include "tablemodel.h"

#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>

using namespace pelu;
using namespace pelu::test;

namespace {

TEST(TableModel, ShowsTheFilteredOrderedRowsAndFollowsEveryChange)
{
    auto table = openKeyTable();
    appendKey(*table, "Ulaz", "F6-000012345678-01", 2, "Petar");
    appendKey(*table, "Izlaz", "A1-000000000001-01", 1, "Ana");
    appendKey(*table, "Ulaz", "B2-000000000002-01", 1, QVariant());
    // Among the two Ulaz rows, group 1 sorts before group 2, so B2 takes row 0 although it was
    // added after F6.
    table->setIndexFieldNames(QStringLiteral("Group; Owner; KeyID"));
    table->setFilter(QStringLiteral("DeviceConfigID = 'Ulaz'"));
    table->setFiltered(true);

    TableModel model(
        *table,
        {{"KeyID", "ID kljuca"}, {"Group", "Grupa", Qt::AlignRight | Qt::AlignVCenter}, {"Owner", "Vlasnik kljuca"}});
    checkModel(&model);
    QTableView view;
    view.setModel(&model);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("B2-000000000002-01"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("1"));
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QString());
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), QStringLiteral("Petar"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Vlasnik kljuca"));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);

    table->setFilter(QStringLiteral("DeviceConfigID = 'Izlaz'"));
    EXPECT_EQ(model.rowCount(), 1);
    table->first();
    table->remove();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(table->undoLastChange());
    EXPECT_EQ(model.rowCount(), 1);
    // One reset each for the new filter, the removal and the undo; moving to the first row adds
    // none.
    EXPECT_EQ(resets.count(), 3);

    // While suspended the model keeps its rows; it catches up in one reset.
    table->disableControls();
    table->setFiltered(false);
    EXPECT_EQ(model.rowCount(), 1);
    table->enableControls();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(resets.count(), 4);
}

TEST(TableModel, RowsGoneWhileSuspendedReadAsEmpty)
{
    auto table = openKeyTable();
    appendKey(*table, "Ulaz", "F6-000012345678-01", 2, "Petar");
    TableModel model(*table, {{"KeyID", "ID kljuca"}});
    checkModel(&model);
    table->disableControls();
    table->emptyDataSet();
    // The model still reports one row that the table no longer has, so a view may ask for it and
    // must get an empty text.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QString());
}

TEST(TableModel, DisplayTextOfEachKindOfValue)
{
    EXPECT_EQ(displayText(QVariant()), QString());
    // A valid variant holding a null string, unlike the invalid one above.
    EXPECT_EQ(displayText(QVariant(QString())), QString());
    EXPECT_EQ(displayText(65535), QStringLiteral("65535"));
    EXPECT_EQ(displayText(-5), QStringLiteral("-5"));
}

TEST(TableModel, AMomentShowsAsDayMonthYearAnd24HourTimeUnderAnEnglishLocaleToo)
{
    // Holds the current default locale, which is process-wide and is put back at the end so that
    // later tests are unaffected.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct
    {
        QDateTime moment;
        const char *shown;
    } cases[] = {
        {QDateTime(QDate(2024, 1, 31), QTime(12, 34, 56)), "31.1.2024. 12:34:56"},
        {QDateTime(QDate(2026, 12, 1), QTime(21, 5, 7)), "1.12.2026. 21:05:07"},
        {QDateTime(QDate(2026, 12, 21), QTime(0, 0)), "21.12.2026. 0:00:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(displayText(c.moment), QString::fromLatin1(c.shown));
    QLocale::setDefault(before);
}

} // namespace
