/*
 * Stores a password as a random salt plus a digest of both, checks a candidate by repeating that
 * digest, and offers helpers for masters and device texts.
 */
#include "devicestate.h"

#include "devicetext.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <algorithm>

namespace pelu::emulator {

namespace {
QByteArray Digest(const QByteArray &salt, const QByteArray &password)
{
    // Setting and checking share this order, salt first; changing it would invalidate stored
    // hashes.
    return QCryptographicHash::hash(salt + password, QCryptographicHash::Sha256);
}
} // namespace

bool DeviceState::hasMasters() const
{
    return std::any_of(masters.begin(), masters.end(), [](const KeyBytes &key) { return key != kNoKey; });
}

void DeviceState::setPassword(const QByteArray &password)
{
    // Without a hash, passwordMatches() refuses every candidate, even an empty one.
    if (password.isEmpty()) {
        passwordSalt.clear();
        passwordHash.clear();
        return;
    }
    passwordSalt.resize(16);
    QRandomGenerator::system()->generate(passwordSalt.begin(), passwordSalt.end());
    passwordHash = Digest(passwordSalt, password);
}

bool DeviceState::passwordMatches(const QByteArray &password) const
{
    return hasPassword() && Digest(passwordSalt, password) == passwordHash;
}

QString DeviceText(const QByteArray &bytes)
{
    return DecodeDeviceText(reinterpret_cast<const std::uint8_t *>(bytes.constData()), static_cast<int>(bytes.size()));
}

} // namespace pelu::emulator
