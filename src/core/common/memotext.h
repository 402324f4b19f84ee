#pragma once

#include <QString>

namespace pelu {

// A stored description as a text control shows it: every line break (CR LF, CR alone or LF alone)
// becomes one LF.
QString memoTextForDisplay(const QString &stored);

// The text shown after an edit, for the store: lines the edit left alone at the start and at the end
// keep the line breaks they had in `stored` (a copy's header has carriage returns alone); the
// other line breaks become CR LF. Without a stored text (a new description) every one does.
QString memoTextForStore(const QString &shown, const QString &stored = QString());

} // namespace pelu
