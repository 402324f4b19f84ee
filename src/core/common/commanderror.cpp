/*
 * Judges by code unit, so a text ending in "!" or ")" stays unchanged.
 */
#include "commanderror.h"

namespace pelu {

QString withClosingFullStop(const QString &text)
{
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}

} // namespace pelu
