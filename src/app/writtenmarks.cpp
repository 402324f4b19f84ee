/*
 * Marks rows of a list model whose name is in a set with an icon and a tool tip. The set is
 * consulted on each data() call, so replacing it needs only a dataChanged signal to make the views
 * ask again.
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
    // An empty model has no first and last index to report.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DecorationRole, Qt::ToolTipRole});
}

QVariant WrittenMarks::data(const QModelIndex &index, int role) const
{
    if ((role == Qt::DecorationRole || role == Qt::ToolTipRole) && index.column() == 0 &&
        m_changed.contains(QIdentityProxyModel::data(index, Qt::DisplayRole).toString())) {
        if (role == Qt::ToolTipRole)
            return kChangedHint;
        return QApplication::style()->standardIcon(QStyle::SP_BrowserReload);
    }
    return QIdentityProxyModel::data(index, role);
}

} // namespace pelu
