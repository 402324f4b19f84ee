#pragma once

class QColor;
class QWidget;

namespace pelu {

// Gives a field or view a background colour of its own, with the text in black or white, whichever
// reads better on it: the text colour of a dark desktop palette would be light on a light colour.
void forceBackground(QWidget *widget, const QColor &background);

// How far apart two colours are for the eye: the ratio of their relative luminances (each plus
// 0.05), from 1 (the same) to 21 (black on white).
double contrastRatio(const QColor &first, const QColor &second);

} // namespace pelu
