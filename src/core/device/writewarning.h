#pragma once

#include <QString>

namespace pelu {

// The question every window asks just before it writes into the device.
inline const QString kLastWriteWarning =
    QStringLiteral("Poslednje upozorenje pre pocetka upisa!\r\rDa li ste sigurni da zelite nastaviti sa upisom?");

} // namespace pelu
