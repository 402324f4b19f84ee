/*
 * Splits a hint at its first bar and gives a widget the parts as tool tip and status tip.
 */
#include "widgethint.h"

#include <QWidget>

namespace pelu {

HintTexts splitHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    if (bar < 0)
        return {hint, hint};
    // "Open|Open a|b" gives "Open" and "Open a|b".
    return {hint.left(bar), hint.mid(bar + 1)};
}

void setWidgetHint(QWidget *control, const QString &hint)
{
    const HintTexts texts = splitHint(hint);
    control->setToolTip(texts.shortText);
    control->setStatusTip(texts.longText);
}

} // namespace pelu
