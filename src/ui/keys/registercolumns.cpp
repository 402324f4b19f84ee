#include "registercolumns.h"

#include "devicekeyrecord.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

namespace pelu {

namespace {

enum Column { KeyIdColumn, OwnerColumn, CreatedColumn };

// A cell's text width plus the cell's margins on both sides and the grid line.
int cellWidth(const QTableView *grid, const QString &sample)
{
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return grid->fontMetrics().horizontalAdvance(sample) + 2 * margin + 1;
}

// The widest text each fixed column can show, its digits at their widest.
QString widestDigits(const QTableView *grid, const QString &pattern)
{
    QChar widest = QLatin1Char('0');
    for (const QChar digit : QStringLiteral("0123456789ABCDEF")) {
        if (grid->fontMetrics().horizontalAdvance(digit) > grid->fontMetrics().horizontalAdvance(widest))
            widest = digit;
    }
    return QString(pattern).replace(QLatin1Char('0'), widest);
}

} // namespace

void shareRegisterColumns(QTableView *grid)
{
    QHeaderView *header = grid->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(OwnerColumn, QHeaderView::Stretch);
    const int keyId = cellWidth(grid, widestDigits(grid, QStringLiteral("00-000000000000-00")));
    const int createdTitle =
        header->fontMetrics().horizontalAdvance(grid->model()->headerData(CreatedColumn, Qt::Horizontal).toString()) +
        2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 2;
    const int created = qMax(cellWidth(grid, widestDigits(grid, QStringLiteral("00.00.0000 00:00:00"))), createdTitle);
    grid->setColumnWidth(KeyIdColumn, keyId);
    grid->setColumnWidth(CreatedColumn, created);
    // The widest owner there can be: every character the widest letter.
    const int owner = cellWidth(grid, QString(kMaxOwnerLength, QLatin1Char('W')));
    const int frame = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    grid->setMinimumWidth(keyId + owner + created + frame);
}

} // namespace pelu
