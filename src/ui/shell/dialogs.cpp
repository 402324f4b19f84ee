/*
 * Reaches the one installed Dialogs through ProgramWide and turns a CommandError into an error
 * box. An exception that is not a CommandError passes through runGuarded to its caller.
 */
#include "dialogs.h"

#include "commanderror.h"
#include "programwide.h"

namespace pelu {

void Dialogs::showCommandError(const QString &text)
{
    error(withClosingFullStop(text));
}

bool runGuarded(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const CommandError &e) {
        dialogs().showCommandError(e.message());
        return false;
    }
}

Dialogs &dialogs()
{
    return ProgramWide<Dialogs>::current("Dialogs implementation");
}

Dialogs *installDialogs(Dialogs *implementation)
{
    return ProgramWide<Dialogs>::install(implementation);
}

} // namespace pelu
