#pragma once

#include "keysacross.h"

#include <QAbstractTableModel>
#include <vector>

namespace pelu {

// The keys a look-up over every configuration found, as a grid shows them.
class KeyHoldingModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setHoldings(std::vector<KeyHolding> holdings);
    const std::vector<KeyHolding> &holdings() const { return m_holdings; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<KeyHolding> m_holdings;
};

} // namespace pelu
