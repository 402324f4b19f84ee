/*
 * Runs a command and turns a CommandError into an error box and false; other exceptions pass
 * through to the caller.
 */
#include "commanderror.h"

#include "dialogs.h"

namespace pelu {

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

} // namespace pelu
