#include "keyentry.h"

#include "codepage.h"

#include <QChar>
#include <QList>

namespace pelu {

namespace {

const QString kAllZeros = QStringLiteral("00-000000000000-00");

std::optional<QChar> identifierCharacter(QChar typed)
{
    if (typed == u'O' || typed == u'o')
        return QChar(u'0');
    const char16_t c = typed.unicode();
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))
        return typed;
    if (c >= u'a' && c <= u'f')
        return typed.toUpper();
    return std::nullopt;
}

// The text is left empty, so nothing of a refused paste is taken in part.
FieldEntry refusal(EntryRefusal why, QString character)
{
    return {QString(), why, std::move(character)};
}

} // namespace

// "1o" is taken as "10", while "1g2" is refused with g as the character to show.
FieldEntry IdentifierFieldEntry(QStringView text)
{
    FieldEntry entry;
    for (const QChar typed : text) {
        const std::optional<QChar> taken = identifierCharacter(typed);
        if (!taken)
            return refusal(EntryRefusal::NotHexDigit, QString(typed));
        entry.text += *taken;
    }
    return entry;
}

FieldEntry GroupFieldEntry(QStringView text)
{
    for (const QChar typed : text) {
        // The plain range keeps out the digits of other scripts, which QChar::isDigit would let
        // through.
        if (typed.unicode() < u'0' || typed.unicode() > u'9')
            return refusal(EntryRefusal::NotDigit, QString(typed));
    }
    return {text.toString(), EntryRefusal::None, QString()};
}

FieldEntry OwnerFieldEntry(QStringView text)
{
    // Going by whole code points lets a character outside the basic plane be refused and shown in
    // one piece, not as half a surrogate pair.
    for (const uint character : text.toUcs4()) {
        const QString shown = QString::fromUcs4(reinterpret_cast<const char32_t *>(&character), 1);
        if (QChar::category(character) == QChar::Other_Control)
            return refusal(EntryRefusal::ControlCharacter, shown);
        // The range is tested first because the cast would cut the value: 0x10041 would pass as
        // 0x0041, the letter A. An encoded 0 means that the code page has no byte for the
        // character; the null character itself was already refused as a control character.
        if (character > 0xFFFF || CodePage::windows1250().encode(char16_t(character)) == 0)
            return refusal(EntryRefusal::NotInCodePage, shown);
    }
    return {text.toString(), EntryRefusal::None, QString()};
}

FieldEntry PastedEntry(QStringView pasted, int room)
{
    FieldEntry entry;
    if (pasted.size() > room)
        entry.refusal = EntryRefusal::TooLong;
    else
        entry.text = pasted.toString();
    return entry;
}

QString EntryRefusalMessage(const FieldEntry &entry)
{
    switch (entry.refusal) {
    case EntryRefusal::None:
        break;
    case EntryRefusal::NotHexDigit:
        return QStringLiteral("ID kljuca se pise ciframa 0-9 i slovima A-F (slovo O se uzima kao nula).");
    case EntryRefusal::NotDigit:
        return QStringLiteral("Grupa se pise samo ciframa 0-9.");
    case EntryRefusal::ControlCharacter:
        return QStringLiteral("Ime vlasnika je jedan red teksta, bez tabulatora i kontrolnih znakova.");
    case EntryRefusal::NotInCodePage:
        return QStringLiteral("Uredjaj ne moze da zapamti znak \"%1\" u imenu vlasnika.").arg(entry.refused);
    case EntryRefusal::TooLong:
        return QStringLiteral("Nalepljeni tekst je duzi nego sto polje prima, pa nije unet.");
    }
    return {};
}

std::optional<KeyIdParts> WholeKeyIdParts(QStringView text)
{
    QString digits = text.trimmed().toString();
    if (digits.size() == kKeyIdLength && digits.at(2) == u'-' && digits.at(15) == u'-')
        digits.remove(15, 1).remove(2, 1);
    if (digits.size() != kCrcFieldLength + kSerialFieldLength + kFamilyFieldLength)
        return std::nullopt;
    // Dashes in other places fail here, as they are not hexadecimal digits. The CRC is not looked
    // at.
    const FieldEntry entry = IdentifierFieldEntry(digits);
    if (!entry.accepted())
        return std::nullopt;
    return KeyIdParts{entry.text.left(kCrcFieldLength), entry.text.mid(kCrcFieldLength, kSerialFieldLength),
                      entry.text.right(kFamilyFieldLength)};
}

int GroupOfField(QStringView text)
{
    // An empty text, or a number beyond the range of int, leaves read false and gives 0.
    bool read = false;
    const int group = text.toInt(&read);
    return read ? group : 0;
}

KeyEntryProblem CheckKeyEntry(const KeyIdParts &parts, const QString &owner)
{
    // Full fields put the dashes where IsValidKeyId expects them once the parts are joined.
    if (parts.crc.size() != kCrcFieldLength || parts.serial.size() != kSerialFieldLength ||
        parts.family.size() != kFamilyFieldLength)
        return KeyEntryProblem::IdentifierNotFull;
    if (owner.isEmpty())
        return KeyEntryProblem::OwnerEmpty;
    const QString keyId = JoinKeyId(parts);
    // Seven zero bytes have the CRC 0, so the identifier of zeros passes the CRC check and needs a
    // refusal of its own.
    if (!IsValidKeyId(keyId) || keyId == kAllZeros)
        return KeyEntryProblem::IdentifierRefused;
    return KeyEntryProblem::None;
}

QString KeyEntryMessage(KeyEntryProblem problem)
{
    switch (problem) {
    case KeyEntryProblem::None:
        break;
    case KeyEntryProblem::IdentifierNotFull:
        return QStringLiteral("Popunite do kraja polja za ID kljuca!");
    case KeyEntryProblem::OwnerEmpty:
        return QStringLiteral("Polje za ime vlasnika ne sme ostati prazno!");
    case KeyEntryProblem::IdentifierRefused:
        return QStringLiteral("Niste pravilno uneli ID kljuca!");
    }
    return {};
}

} // namespace pelu
