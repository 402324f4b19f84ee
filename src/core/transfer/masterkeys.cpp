/*
 * Converts master keys between a run of digits, three-part entry fields and the texts to write. A
 * blank master becomes empty fields and empty fields become the blank text again, so it survives
 * the way there and back. A fault is returned as its kind and index, and its message is made
 * separately.
 */
#include "masterkeys.h"

namespace pelu {

namespace {

constexpr int kCrcLength = 2;
constexpr int kSerialLength = 12;
constexpr int kFamilyLength = 2;
constexpr int kMasterDigits = kCrcLength + kSerialLength + kFamilyLength;

const QString kBlankMaster = QStringLiteral("FF-FFFFFFFFFFFF-FF");
const QString kZeroMaster = QStringLiteral("00-000000000000-00");

bool isEmpty(const KeyIdParts &parts)
{
    return parts.crc.isEmpty() && parts.serial.isEmpty() && parts.family.isEmpty();
}

bool isComplete(const KeyIdParts &parts)
{
    // Looks at lengths only; whether the characters form a key is left to IsValidKeyId.
    return parts.crc.size() == kCrcLength && parts.serial.size() == kSerialLength &&
           parts.family.size() == kFamilyLength;
}

} // namespace

MasterKeyFields MasterKeyFieldsFromDigits(const QString &digits)
{
    MasterKeyFields fields;
    // Each master takes 16 digits, so index 0 starts at digit 32 and index 2 at digit 0. A text
    // that is too short gives short or empty parts.
    for (int master = 0; master < kMasterKeyCount; ++master) {
        // Master 3 comes first in the text, master 1 last.
        const QString own = digits.mid((kMasterKeyCount - 1 - master) * kMasterDigits, kMasterDigits);
        const KeyIdParts parts{own.left(kCrcLength), own.mid(kCrcLength, kSerialLength),
                               own.mid(kCrcLength + kSerialLength, kFamilyLength)};
        if (JoinKeyId(parts) != kBlankMaster)
            fields[master] = parts;
    }
    return fields;
}

std::variant<MasterKeyTexts, MasterKeyFault> MasterKeyTextsToWrite(const MasterKeyFields &fields)
{
    // All masters are checked for completeness first, so an incomplete master 3 is reported before
    // a wrong ID in master 1.
    for (int master = 0; master < kMasterKeyCount; ++master) {
        if (!isEmpty(fields[master]) && !isComplete(fields[master]))
            return MasterKeyFault{MasterKeyFault::Incomplete, master};
    }
    MasterKeyTexts texts;
    for (int master = 0; master < kMasterKeyCount; ++master) {
        if (isEmpty(fields[master])) {
            texts[master] = kBlankMaster;
            continue;
        }
        const QString text = JoinKeyId(fields[master]);
        // Tested before IsValidKeyId, so all zeros count as no key and are written as blank.
        if (text == kZeroMaster)
            texts[master] = kBlankMaster;
        else if (IsValidKeyId(text))
            texts[master] = text;
        else
            return MasterKeyFault{MasterKeyFault::NotAKey, master};
    }
    return texts;
}

QString MasterKeyFaultMessage(const MasterKeyFault &fault)
{
    // The index counts from 0, the message from 1.
    const QString prefix = QStringLiteral("Master %1 : ").arg(fault.master + 1);
    if (fault.kind == MasterKeyFault::Incomplete)
        return prefix + QStringLiteral("Popunite do kraja polja za ID kljuca!");
    return prefix + QStringLiteral("Niste pravilno uneli ID kljuca!\r(ID se sastoji od brojeva i slova A,B,C,D,E,F)");
}

} // namespace pelu
