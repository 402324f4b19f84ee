/*
 * Adds the closing full stop to error texts and leaves keeping the installed Dialogs
 * implementation to ProgramWide.
 */
#include "dialogs.h"

#include "programwide.h"

namespace pelu {

QString Dialogs::withClosingFullStop(const QString &text)
{
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}

Dialogs &dialogs()
{
    // Ends the process when nothing is installed, so callers need no null check.
    return ProgramWide<Dialogs>::current("Dialogs implementation");
}

Dialogs *installDialogs(Dialogs *implementation)
{
    return ProgramWide<Dialogs>::install(implementation);
}

} // namespace pelu
