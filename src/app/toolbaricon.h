#pragma once

#include <QIcon>
#include <QSize>

namespace pelu {

// A toolbar button's icon drawn from `source` (a scalable image) at exactly `size` at every scale
// of the screen, sharp at 1.5 and 2 too, so that every button's caption stands on one line; its
// disabled look is faded enough to tell at a glance, dark images included.
QIcon toolbarIcon(const QIcon &source, const QSize &size);

} // namespace pelu
