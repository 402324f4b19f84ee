#pragma once

class QWidget;

namespace pelu {

// Return or Enter that no control of the window took: on a focused push button it presses the
// button; in a single-line field, a check box or a choice it presses the window's default action,
// the visible and enabled push button marked default (QPushButton::setDefault). A plain window gets
// what a dialog does by itself; a memo or a list keeps the key for its own use.
void confirmOnReturn(QWidget *window);

} // namespace pelu
