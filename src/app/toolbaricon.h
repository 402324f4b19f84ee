#pragma once

#include <QIcon>
#include <QSize>

namespace pelu {

// A toolbar button's icon made from `source` at exactly `size`, so that every button's caption
// stands on one line, with a disabled look faded enough to tell at a glance, dark images included.
QIcon toolbarIcon(const QIcon &source, const QSize &size);

} // namespace pelu
