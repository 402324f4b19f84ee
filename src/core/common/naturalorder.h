#pragma once

#include <QStringView>

namespace pelu {

// Orders two names as a person reads them: a run of digits counts as its number ("Uredjaj 2" before
// "Uredjaj 10"), letters compare without their case. Names equal so (other case, leading zeros) are
// ordered by their code units, so that only equal texts compare equal. Negative, zero or positive.
int compareNaturally(QStringView left, QStringView right);

inline bool naturallyBefore(QStringView left, QStringView right)
{
    return compareNaturally(left, right) < 0;
}

} // namespace pelu
