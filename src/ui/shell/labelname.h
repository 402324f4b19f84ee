#pragma once

class QLabel;
class QString;
class QWidget;

namespace pelu {

// The label names the control it stands over: a screen reader reads the label's text (without its
// closing colon) as the control's name, and the label's mnemonic, when it has one, moves to it.
void nameByLabel(QLabel *label, QWidget *control);

// The three fields of a key identifier, named by their part after whose identifier they hold
// ("ID kljuca: CRC", "ID kljuca: serijski broj", "ID kljuca: familija").
void nameKeyIdParts(const QString &whose, QWidget *crc, QWidget *serial, QWidget *family);

} // namespace pelu
