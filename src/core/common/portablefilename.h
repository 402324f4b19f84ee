#pragma once

#include <QString>

namespace pelu {

// The text with every character that Linux or Windows refuses in a file name (/ \ : * ? " < > |
// and control characters) replaced by "_", so that a file named after it can go to either system.
QString portableFileName(QString text);

} // namespace pelu
