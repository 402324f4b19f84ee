#pragma once

namespace pelu {

// A screen reader announces each of our plain widgets made a window as a dialog (a command's
// window) or a window, as it does a QDialog or the main window; left alone, such a window is exposed
// as a filler and its opening is not spoken. Takes effect for windows not yet exposed; once is enough.
void announceWindowsByRole();

} // namespace pelu
