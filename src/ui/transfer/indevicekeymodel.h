#pragma once

#include "tablemodel.h"

namespace pelu {

// The keys read from a device as the read window's grid shows them: a key whose text fails
// IsValidKeyId (a garbled answer) is marked in red, with a tool tip that says why.
class InDeviceKeyModel : public TableModel
{
public:
    explicit InDeviceKeyModel(Table &keys, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    int m_keyField;
};

} // namespace pelu
