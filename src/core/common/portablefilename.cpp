/*
 * Replaces each refused character in place, so the text keeps its length: "A/B:1" becomes "A_B_1".
 */
#include "portablefilename.h"

namespace pelu {

QString portableFileName(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    return text;
}

} // namespace pelu
