#pragma once

#include <QString>

namespace pelu::test {

// Keys whose check byte holds.
inline const QString kAna = QStringLiteral("F6-000000598E16-01");
inline const QString kBora = QStringLiteral("0A-000000000001-01");

// Writes a store into folder with Garaza (Ana's key) and Ulaz (Ana's and Bora's, capacity 4).
void WriteSampleStore(const QString &folder);

} // namespace pelu::test
