#pragma once

#include <QString>

class QWidget;

namespace pelu {

// A hint "short|long": the short text is the tool tip, the long one goes to the status bar. A hint
// without a bar is both.
struct HintTexts
{
    QString shortText;
    QString longText;
};
HintTexts splitHint(const QString &hint);

void setWidgetHint(QWidget *control, const QString &hint);

} // namespace pelu
