#include "keyentry.h"

#include <algorithm>

namespace pelu {

namespace {
const QString kAllZeros = QStringLiteral("00-000000000000-00");
}

std::optional<QChar> IdentifierCharacter(QChar typed)
{
    if (typed == u'O' || typed == u'o')
        return QChar(u'0');
    const char16_t c = typed.unicode();
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'))
        return typed;
    return std::nullopt;
}

bool IsGroupCharacter(QChar typed)
{
    return typed.unicode() >= u'0' && typed.unicode() <= u'9';
}

bool IsOwnerText(const QString &text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

KeyEntryProblem CheckKeyEntry(const KeyIdParts &parts, const QString &owner)
{
    if (parts.crc.size() != kCrcFieldLength || parts.serial.size() != kSerialFieldLength ||
        parts.family.size() != kFamilyFieldLength)
        return KeyEntryProblem::IdentifierNotFull;
    if (owner.isEmpty())
        return KeyEntryProblem::OwnerEmpty;
    const QString keyId = JoinKeyId(parts);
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
