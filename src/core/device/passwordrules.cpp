/*
 * Checks a new password typed twice and reports the first rule it breaks.
 */
#include "passwordrules.h"

#include "devicetext.h"

namespace pelu {

NewPasswordVerdict CheckNewPassword(const QString &first, const QString &second)
{
    if (first != second)
        return NewPasswordVerdict::Differs;
    // Must come before the length check, which would otherwise call an empty password BadLength.
    if (first.isEmpty())
        return NewPasswordVerdict::Empty;
    if (first.size() < kMinPasswordLength || first.size() > kMaxPasswordLength)
        return NewPasswordVerdict::BadLength;
    if (!IsSendableToDevice(first))
        return NewPasswordVerdict::NotSendable;
    return NewPasswordVerdict::Acceptable;
}

} // namespace pelu
