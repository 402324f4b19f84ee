/*
 * Turns a device message into a beep or a message box. dialogs() is asked at each message, so an
 * implementation installed later is used too; a kind not named in the choice gets a plain box.
 */
#include "devicemessageboxes.h"

#include "dialogs.h"

namespace pelu {

DeviceMessages DeviceMessagesInBoxes()
{
    return [](const DeviceMessage &message) {
        using Kind = DeviceMessage::Kind;
        if (message.kind == Kind::Beep) {
            dialogs().beep();
            return;
        }
        const Dialogs::Kind box = message.kind == Kind::Error         ? Dialogs::Kind::Error
                                  : message.kind == Kind::Warning     ? Dialogs::Kind::Warning
                                  : message.kind == Kind::Information ? Dialogs::Kind::Information
                                                                      : Dialogs::Kind::Plain;
        dialogs().message(box, message.text);
    };
}

} // namespace pelu
