#pragma once

#include <QString>

class QTableView;

namespace pelu {

// What a grid's cell needs to show the text whole in the grid's font: the text, the cell's text
// margins on both sides and the grid line.
int gridCellWidth(const QTableView *grid, const QString &text);

// The pattern with each 0 turned into the widest hexadecimal digit of the grid's font: the widest
// form of a key identifier, a date or a time.
QString widestDigitsText(const QTableView *grid, const QString &pattern);

} // namespace pelu
