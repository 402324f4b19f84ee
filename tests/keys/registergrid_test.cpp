// The register grid of the key window: a whole owner shows, and the time of entry reads the same
// under every locale.
#include "keysregister.h"
#include "mainformfixture.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

namespace pelu::test {
namespace {

class RegisterGrid : public MainFormTest
{
protected:
    QTableView *openRegister()
    {
        startMainForm();
        fillStore({{"Ulaz"}});
        form().show();
        form().action("actKeysdatabase")->trigger();
        QWidget *window = openWindow("frmKeyOwner");
        EXPECT_NE(window, nullptr);
        return window ? window->findChild<QTableView *>("dbgrdKeysDatabase") : nullptr;
    }
};

// The room a cell's text has: the column's width less the cell's margins and the grid line.
int textRoom(const QTableView *grid, int column)
{
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return grid->columnWidth(column) - 2 * margin - 1;
}

TEST_F(RegisterGrid, ALongOwnerAndTheTimeOfEntryShowWholeBesideTheIdentifier)
{
    const QStringList owners = {QString::fromUtf8("Milica Đorđević-Žunić Marković"), QString(30, QLatin1Char('W')),
                                QString::fromUtf8("ĐORĐE ŽUNIĆ-ŠĆEPANOVIĆ ČAČAKOV")};
    QTableView *grid = openRegister();
    ASSERT_NE(grid, nullptr);
    KeysRegister &register_ = form().keysRegister();
    for (int i = 0; i < owners.size(); ++i) {
        ASSERT_EQ(owners[i].size(), 30);
        ASSERT_TRUE(register_.notePair(QStringLiteral("F6-00000000000%1-01").arg(i), owners[i],
                                       QDateTime(QDate(2026, 12, 21), QTime(23, 59, 58))));
    }
    QApplication::processEvents();
    const QFontMetrics metrics = grid->fontMetrics();
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        for (int column = 0; column < 3; ++column) {
            const QString text = grid->model()->index(row, column).data().toString();
            EXPECT_LE(metrics.horizontalAdvance(text), textRoom(grid, column)) << text.toStdString();
        }
    }
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "21.12.2026. 23:59:58");
    // The columns share the grid's width: none runs past it, and the time takes no more than it needs.
    const int columns = grid->columnWidth(0) + grid->columnWidth(1) + grid->columnWidth(2);
    EXPECT_LE(columns, grid->viewport()->width());
    EXPECT_LT(grid->columnWidth(2), grid->columnWidth(1));
}

} // namespace
} // namespace pelu::test
