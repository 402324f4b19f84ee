/*
 * Serves a list of found keys to a view as a read-only table, replacing the whole list at once
 * inside a model reset.
 */
#include "keyholdingmodel.h"

namespace pelu {

namespace {

// The order here is the column order that data() switches on, so a new title needs its own case
// there.
const char *const kColumns[] = {"Konfiguracija", "ID kljuca", "Grupa", "Vlasnik kljuca", "Mesto u listi"};

} // namespace

void KeyHoldingModel::setHoldings(std::vector<KeyHolding> holdings)
{
    beginResetModel();
    m_holdings = std::move(holdings);
    endResetModel();
}

int KeyHoldingModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no child rows.
    return parent.isValid() ? 0 : int(m_holdings.size());
}

int KeyHoldingModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(std::size(kColumns));
}

QVariant KeyHoldingModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
        return {};
    const KeyHolding &holding = m_holdings[size_t(index.row())];
    switch (index.column()) {
    case 0:
        return holding.configuration;
    case 1:
        return holding.keyId;
    case 2:
        return holding.group;
    case 3:
        return holding.owner;
    // This is column 4, the last one, because checkIndex has already turned away columns past the
    // titles.
    default:
        return holding.slot;
    }
}

QVariant KeyHoldingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    return QString::fromLatin1(kColumns[section]);
}

} // namespace pelu
