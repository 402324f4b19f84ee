#include "keyfieldvalidators.h"

#include "devicetext.h"
#include "keyentry.h"

namespace pelu {

QValidator::State IdentifierValidator::validate(QString &input, int &) const
{
    for (QChar &character : input) {
        const std::optional<QChar> taken = IdentifierCharacter(character);
        if (!taken)
            return Invalid;
        character = taken->toUpper();
    }
    return Acceptable;
}

QValidator::State OwnerValidator::validate(QString &input, int &) const
{
    return IsOwnerText(input) && IsSendableToDevice(input) ? Acceptable : Invalid;
}

} // namespace pelu
