/*
 * Accepts or refuses a typed configuration name: RefusedNameWarning decides, and no warning means
 * the name is accepted.
 */
#include "newnamecheck.h"

#include "configname.h"
#include "dialogs.h"

#include <QLineEdit>

namespace pelu {

bool newConfigurationNameAccepted(ConfigStore &store, QLineEdit *name)
{
    const std::optional<QString> warning = RefusedNameWarning(store, name->text());
    if (!warning)
        return true;
    dialogs().warning(*warning);
    name->setFocus();
    return false;
}

} // namespace pelu
