#pragma once

class QPushButton;
class QWidget;

namespace pelu::test {

// Clicks the button and waits until the device work the click started in the window (run from the
// event loop, a step at a time) has ended; false when it still runs after half a minute.
[[nodiscard]] bool clickThroughDeviceWork(QWidget *window, QPushButton *button);

} // namespace pelu::test
