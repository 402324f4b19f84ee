#pragma once

namespace pelu {

// Installs the Serbian translation of Qt's own texts (standard buttons, file and print dialogs,
// context menus) into the running application, whatever the system's language. False when the
// translation file is missing or unreadable; the texts of Qt then stay English.
[[nodiscard]] bool installProgramTranslation();

} // namespace pelu
