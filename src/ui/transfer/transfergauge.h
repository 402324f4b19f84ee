#pragma once

#include <QString>

class QBoxLayout;
class QProgressBar;

namespace pelu {

// A gauge 0..100 of a transfer window under its label.
QProgressBar *addTransferGauge(QBoxLayout *layout, const QString &label, const QString &objectName);

} // namespace pelu
