#pragma once

class QTableView;

namespace pelu {

// The register grid's columns (key identifier, owner, time of entry) share its width: the identifier
// and the time take what their texts need, the owner takes the rest, and the grid is never narrower
// than a whole owner of the longest length needs.
void shareRegisterColumns(QTableView *grid);

} // namespace pelu
