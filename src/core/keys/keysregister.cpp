#include "keysregister.h"

#include "keyentry.h"
#include "table.h"
#include "tableguards.h"

namespace pelu {

namespace {

// Letter case ignored as the register's filters ignore it: character by character, simple case folding.
QString folded(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (char32_t c : text.toUcs4())
        result += QChar::fromUcs4(QChar::toCaseFolded(c));
    return result;
}

} // namespace

KeysRegister::KeysRegister(Table &cdsKeysDatabase) : m_table(cdsKeysDatabase) {}

KeysRegister::PairKey KeysRegister::pairKey(const QString &keyId, const QString &owner)
{
    return {folded(keyId), folded(owner)};
}

void KeysRegister::follow()
{
    if (m_indexed && m_followedRevision == m_table.revision())
        return;
    m_pairs.clear();
    const int keyField = m_table.fieldIndex(u"KeyID");
    const int ownerField = m_table.fieldIndex(u"Owner");
    m_table.forEachStoredRow([&](RowView row, Table::RowChange) {
        ++m_pairs[pairKey(row[size_t(keyField)].toString(), row[size_t(ownerField)].toString())];
    });
    m_followedRevision = m_table.revision();
    m_indexed = true;
}

bool KeysRegister::holdsPair(const QString &keyId, const QString &owner)
{
    follow();
    return m_pairs.contains(pairKey(keyId, owner));
}

bool KeysRegister::notePair(const QString &keyId, const QString &owner, const QDateTime &when)
{
    follow();
    const PairKey key = pairKey(keyId, owner);
    if (m_pairs.contains(key))
        return false;
    m_table.append();
    m_table.setValue(u"KeyID", keyId);
    m_table.setValue(u"Owner", owner);
    m_table.setValue(u"Created", when);
    m_table.post();
    ++m_pairs[key];
    m_followedRevision = m_table.revision();
    return true;
}

void KeysRegister::deleteCurrentRow()
{
    if (m_table.isEmpty())
        return;
    follow();
    const PairKey key = pairKey(m_table.value(u"KeyID").toString(), m_table.value(u"Owner").toString());
    m_table.remove();
    if (--m_pairs[key] <= 0)
        m_pairs.remove(key);
    m_followedRevision = m_table.revision();
}

std::optional<int> KeysRegister::refreshFrom(Table &keys, const QDateTime &when)
{
    follow();
    const QString keyFilter = keys.filter();
    std::vector<QVariant> added;
    {
        ControlsSuspension quiet(keys);
        keys.setFiltered(false);
        const int keyField = keys.fieldIndex(u"KeyID");
        const int ownerField = keys.fieldIndex(u"Owner");
        for (int row = 0; row < keys.recordCount(); ++row) {
            const QVariant keyId = keys.valueAt(row, keyField);
            const QVariant owner = keys.valueAt(row, ownerField);
            int &held = m_pairs[pairKey(keyId.toString(), owner.toString())];
            if (held++ == 0)
                added.insert(added.end(), {keyId, owner, when});
        }
        const bool anyKeyRow = !keys.isEmpty();
        keys.setFilter(keyFilter);
        keys.setFiltered(true);
        if (!anyKeyRow)
            return std::nullopt;
    }
    const int count = int(added.size() / 3);
    m_table.insertRows(std::move(added));
    m_followedRevision = m_table.revision();
    return count;
}

QString RegisterSearchFilter(const KeyIdParts &parts, const QString &owner)
{
    QString keyPart;
    if (!parts.crc.isEmpty()) {
        keyPart = parts.crc;
        if (parts.crc.size() == kCrcFieldLength)
            keyPart += u'-';
        if (!parts.serial.isEmpty()) {
            keyPart += parts.serial;
            if (parts.serial.size() == kSerialFieldLength)
                keyPart += u'-';
            if (!parts.family.isEmpty())
                keyPart += parts.family;
        }
    }
    QString expression;
    if (!keyPart.isEmpty())
        expression = QStringLiteral("KeyID = ") + quotedFilterValue(keyPart + u'*');
    if (!keyPart.isEmpty() && !owner.isEmpty())
        expression += QStringLiteral(" and ");
    if (!owner.isEmpty())
        expression += QStringLiteral("Owner = ") + quotedFilterValue(owner + u'*');
    return expression;
}

} // namespace pelu
