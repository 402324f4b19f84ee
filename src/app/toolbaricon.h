#pragma once

#include <QIcon>
#include <QSize>

namespace pelu {

// A toolbar button's icon drawn from `source` (a scalable image) at exactly `size` at every scale
// of the screen, sharp at 1.5 and 2 too, so that every button's caption stands on one line; its
// disabled look is faded enough to tell at a glance, dark images included. On a dark desktop palette the
// image's dark parts are drawn lighter, so that its shape stands out there too.
QIcon toolbarIcon(const QIcon &source, const QSize &size);

} // namespace pelu
