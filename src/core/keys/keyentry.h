#pragma once

#include "keyid.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace pelu {

// Lengths of the key window's three identifier fields.
inline constexpr int kCrcFieldLength = 2;
inline constexpr int kSerialFieldLength = 12;
inline constexpr int kFamilyFieldLength = 2;
// The highest group a key can have.
inline constexpr int kMaxKeyGroup = 99;

// Why a field of the key window refuses text typed, pasted or set into it.
enum class EntryRefusal {
    None,
    NotHexDigit,      // identifier fields: only 0-9, A-F (either case) and the letter O as 0
    NotDigit,         // group: only 0-9
    ControlCharacter, // owner: one line, no tab or other control character
    NotInCodePage,    // owner: a character the device's code page lacks
    TooLong,          // a paste longer than the room left in the field
};

// What a field takes of a text, and why not when it refuses it (refused names the first character
// it refuses). The text may be a single typed character or a whole paste.
struct FieldEntry
{
    QString text;
    EntryRefusal refusal = EntryRefusal::None;
    QString refused;
    bool accepted() const { return refusal == EntryRefusal::None; }
};

// The typed-character rules of the key window's fields, for typing, pasting and any other way text
// comes into them. An identifier field turns digits to upper case and the letter O (either case)
// into the digit 0; the group takes digits; the owner takes one line that the device can store.
[[nodiscard]] FieldEntry IdentifierFieldEntry(QStringView text);
[[nodiscard]] FieldEntry GroupFieldEntry(QStringView text);
[[nodiscard]] FieldEntry OwnerFieldEntry(QStringView text);
// A paste into a field with room characters left: taken whole or, when longer, refused whole (a
// field never keeps a cut part of it).
[[nodiscard]] FieldEntry PastedEntry(QStringView pasted, int room);
// The line that tells the user why a field refused a character.
QString EntryRefusalMessage(const FieldEntry &entry);

// The three identifier fields of a whole identifier as a user pastes it: 18 characters with its
// two dashes, or its 16 digits without them, white space around it ignored; the digits under the
// identifier fields' rule. Nothing for any other text.
[[nodiscard]] std::optional<KeyIdParts> WholeKeyIdParts(QStringView text);

// The group a group field's text stands for: an empty field is group 0.
[[nodiscard]] int GroupOfField(QStringView text);

// Why the key window refuses what its fields hold, checked in this order.
enum class KeyEntryProblem { None, IdentifierNotFull, OwnerEmpty, IdentifierRefused };

// The check of a new key or register pair: the three fields full, an owner, and an identifier whose
// CRC holds (a character that is not a hexadecimal digit fails it) other than all zeros.
[[nodiscard]] KeyEntryProblem CheckKeyEntry(const KeyIdParts &parts, const QString &owner);
// The error text of a problem; empty for None.
QString KeyEntryMessage(KeyEntryProblem problem);

} // namespace pelu
