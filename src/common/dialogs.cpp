/*
 * Keeps the program's one Dialogs pointer, which installDialogs exchanges and dialogs() hands out,
 * ending the process when none is set.
 */
#include "dialogs.h"

#include <cstdio>
#include <cstdlib>

namespace pelu {

namespace {
Dialogs *g_dialogs = nullptr;
}

QString Dialogs::withClosingFullStop(const QString &text)
{
    // Compared by character code: letters, digits and "?" gain a full stop, while "!" and "." stay
    // as they are.
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}

Dialogs &dialogs()
{
    if (!g_dialogs) {
        std::fputs("pelu: no Dialogs implementation installed\n", stderr);
        std::abort();
    }
    return *g_dialogs;
}

Dialogs *installDialogs(Dialogs *implementation)
{
    Dialogs *previous = g_dialogs;
    g_dialogs = implementation;
    return previous;
}

} // namespace pelu
