#include "devicemessageboxes.h"

#include "dialogs.h"

namespace pelu {

DeviceMessages DeviceMessagesInBoxes()
{
    return [](const DeviceMessage &message) {
        switch (message.kind) {
        case DeviceMessage::Kind::Error:
            dialogs().error(message.text);
            break;
        case DeviceMessage::Kind::Warning:
            dialogs().warning(message.text);
            break;
        case DeviceMessage::Kind::Information:
            dialogs().information(message.text);
            break;
        case DeviceMessage::Kind::Plain:
            dialogs().plain(message.text);
            break;
        case DeviceMessage::Kind::Beep:
            dialogs().beep();
            break;
        }
    };
}

} // namespace pelu
