/*
 * Lays a mark over column 0 of the rows whose display text is in m_changed, and leaves other
 * answers to the source model. setChanged replaces the set and tells the views, which then ask
 * data again.
 */
#include "writtenmarks.h"

#include <QApplication>
#include <QStyle>

namespace pelu {

const QString WrittenMarks::kChangedHint = QStringLiteral("Promenjena posle poslednjeg upisa u uredjaj");

void WrittenMarks::setChanged(QSet<QString> names)
{
    if (names == m_changed)
        return;
    m_changed = std::move(names);
    // An empty list has no valid corner indexes to announce. Otherwise the whole range is told, as
    // rows may have lost the mark as well as gained it.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::DecorationRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
}

namespace {

// The style's icon, drawn the same on a selected row: the style's selected form may tint it into
// the highlight until it is gone.
QIcon changedMark()
{
    const QIcon styled = QApplication::style()->standardIcon(QStyle::SP_BrowserReload);
    QIcon mark;
    for (const QSize &size : styled.availableSizes()) {
        const QPixmap pixmap = styled.pixmap(size);
        mark.addPixmap(pixmap, QIcon::Normal);
        mark.addPixmap(pixmap, QIcon::Selected);
    }
    // A style's icon may list no sizes, which leaves mark empty.
    return mark.isNull() ? styled : mark;
}

} // namespace

QVariant WrittenMarks::data(const QModelIndex &index, int role) const
{
    const bool markRole =
        role == Qt::DecorationRole || role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole;
    if (markRole && index.column() == 0 &&
        m_changed.contains(QIdentityProxyModel::data(index, Qt::DisplayRole).toString())) {
        if (role != Qt::DecorationRole)
            return kChangedHint;
        // Made at the first request, because the style needs a running application.
        static const QIcon mark = changedMark();
        return mark;
    }
    return QIdentityProxyModel::data(index, role);
}

} // namespace pelu
