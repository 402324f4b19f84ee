#pragma once

#include <QIdentityProxyModel>
#include <QSet>
#include <QString>

namespace pelu {

// The configuration list with a mark beside each configuration that changed since its last write to
// a device: an icon that stays on a selected row, and its meaning as the tool tip and as what a
// screen reader says of the row (the name itself stays as it is).
class WrittenMarks : public QIdentityProxyModel
{
    Q_OBJECT

public:
    static const QString kChangedHint;

    using QIdentityProxyModel::QIdentityProxyModel;

    // The names to mark; the list repaints when they are other ones.
    void setChanged(QSet<QString> names);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QSet<QString> m_changed;
};

} // namespace pelu
