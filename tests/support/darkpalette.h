#pragma once

#include <QPalette>

namespace pelu::test {

// A dark desktop palette, as a dark theme gives it.
QPalette darkPalette();

} // namespace pelu::test
