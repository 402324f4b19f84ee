#include "keyfieldvalidators.h"

#include "keyentry.h"

#include <algorithm>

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
    return std::all_of(input.cbegin(), input.cend(), IsOwnerCharacter) ? Acceptable : Invalid;
}

} // namespace pelu
