#pragma once

class QLabel;
class QWidget;

namespace pelu {

// The label names the control it stands over: a screen reader reads the label's text (without its
// closing colon) as the control's name, and the label's mnemonic, when it has one, moves to it.
void nameByLabel(QLabel *label, QWidget *control);

} // namespace pelu
