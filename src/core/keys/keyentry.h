#pragma once

#include "keyid.h"

#include <QChar>
#include <QString>
#include <optional>

namespace pelu {

// Lengths of the key window's three identifier fields.
inline constexpr int kCrcFieldLength = 2;
inline constexpr int kSerialFieldLength = 12;
inline constexpr int kFamilyFieldLength = 2;

// What a character typed into an identifier field becomes: a hexadecimal digit stays, the letter O
// (either case) becomes the digit 0, anything else is refused.
[[nodiscard]] std::optional<QChar> IdentifierCharacter(QChar typed);
[[nodiscard]] bool IsGroupCharacter(QChar typed);
// An owner's name holds no control character (tab and line breaks included).
[[nodiscard]] bool IsOwnerText(const QString &text);

// Why the key window refuses what its fields hold, checked in this order.
enum class KeyEntryProblem { None, IdentifierNotFull, OwnerEmpty, IdentifierRefused };

// The check of a new key or register pair: the three fields full, an owner, and an identifier whose
// CRC holds (a character that is not a hexadecimal digit fails it) other than all zeros.
[[nodiscard]] KeyEntryProblem CheckKeyEntry(const KeyIdParts &parts, const QString &owner);
// The error text of a problem; empty for None.
QString KeyEntryMessage(KeyEntryProblem problem);

} // namespace pelu
