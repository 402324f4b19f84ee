#pragma once

#include "keyundolist.h"

#include <QString>
#include <vector>

namespace pelu {

class ConfigStore;

// One key of a configuration found by a look-up over every configuration.
struct KeyHolding
{
    QString configuration;
    QString keyId;
    int group = 0;
    QString owner;
    int slot = 0; // from 1: the key's place in its configuration's key list, as a write fills the device
    bool operator==(const KeyHolding &) const = default;
};

// Every key whose identifier is keyId (letter case ignored), in every configuration the store shows
// (key rows of a name without a settings row are left out), ordered by configuration name and slot.
std::vector<KeyHolding> FindKeyAcross(ConfigStore &store, const QString &keyId);
// Every key whose owner begins with ownerText, letter case ignored, as the register's search
// compares owners. Empty for an empty text.
std::vector<KeyHolding> FindOwnerAcross(ConfigStore &store, const QString &ownerText);

// Removes the key from every configuration the store shows as one change that one undo takes back
// (its caption names the key). The names of the configurations changed, each once, in name order;
// nothing is changed or pushed when none holds the key.
std::vector<QString> RevokeKeyAcross(ConfigStore &store, KeyUndoList &undoList, const QString &keyId);

} // namespace pelu
