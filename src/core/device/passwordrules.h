#pragma once

#include "framecodec.h"

#include <QString>

namespace pelu {

// A password travels in a counted text of at most this many characters.
inline constexpr int kMaxPasswordLength = kMaxCountedText;
inline constexpr int kMinPasswordLength = 3;

// What the password window makes of its two entries.
enum class NewPasswordVerdict {
    Differs,     // the two entries are not the same
    BadLength,   // 1 or 2 characters, or more than the frame holds
    NotSendable, // a character the device's code page lacks
    Empty,       // switches the device's password off; the user confirms it first
    Acceptable,
};

[[nodiscard]] NewPasswordVerdict CheckNewPassword(const QString &first, const QString &second);

// The refusal of a password, typed to log in or to be written, with a character the device cannot take.
inline const QString kPasswordNotSendable = QStringLiteral("Lozinka sadrzi znak koji uredjaj ne podrzava!");

} // namespace pelu
