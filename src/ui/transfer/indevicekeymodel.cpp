/*
 * Marks the rows of a key table whose KeyID text fails IsValidKeyId with a red foreground and a
 * tool tip, and leaves every other role and row to TableModel.
 */
#include "indevicekeymodel.h"

#include "keyid.h"

#include <QBrush>

namespace pelu {

InDeviceKeyModel::InDeviceKeyModel(Table &keys, QObject *parent)
    : TableModel(keys,
                 {{QStringLiteral("KeyID"), QStringLiteral("ID kljuca")},
                  {QStringLiteral("Group"), QStringLiteral("Grupa"), Qt::AlignLeft | Qt::AlignVCenter},
                  {QStringLiteral("Owner"), QStringLiteral("Vlasnik kljuca")}},
                 parent),
      m_keyField(keys.fieldIndex(u"KeyID"))
{
}

QVariant InDeviceKeyModel::data(const QModelIndex &index, int role) const
{
    // The row is checked before valueAt, so an index past the last record goes to the base class.
    // The column plays no part: all cells of a bad key's row are marked.
    if ((role == Qt::ForegroundRole || role == Qt::ToolTipRole) && index.isValid() &&
        index.row() < table().recordCount() && !IsValidKeyId(table().valueAt(index.row(), m_keyField).toString())) {
        if (role == Qt::ForegroundRole)
            return QBrush(Qt::red);
        return QStringLiteral("Kljuc u nedozvoljenom formatu");
    }
    return TableModel::data(index, role);
}

} // namespace pelu
