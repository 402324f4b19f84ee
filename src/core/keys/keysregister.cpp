#include "keysregister.h"

#include "keyentry.h"
#include "longwork.h"
#include "table.h"
#include "tableguards.h"

namespace pelu {

namespace {

// Letter case ignored as the register's filters ignore it: character by character, simple case
// folding. Gives the folded characters of a text one by one.
class FoldedCharacters
{
public:
    explicit FoldedCharacters(QStringView text) : m_text(text) {}
    bool atEnd() const { return m_at >= m_text.size(); }
    char32_t next()
    {
        char32_t c = m_text[m_at++].unicode();
        // Most texts are ASCII: their letters fold here, without a look-up in the character tables.
        if (c < 0x80)
            return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
        if (QChar::isHighSurrogate(c) && m_at < m_text.size() && m_text[m_at].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), m_text[m_at++].unicode());
        return QChar::toCaseFolded(c);
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

bool sameFolded(QStringView a, QStringView b)
{
    FoldedCharacters left(a);
    FoldedCharacters right(b);
    while (!left.atEnd() && !right.atEnd()) {
        if (left.next() != right.next())
            return false;
    }
    return left.atEnd() && right.atEnd();
}

size_t foldedHash(QStringView text, size_t hash)
{
    for (FoldedCharacters characters(text); !characters.atEnd();)
        hash = (hash ^ characters.next()) * 0x100000001B3ull;
    return hash;
}

} // namespace

KeysRegister::KeysRegister(RecordTable<RegisterRecord> &rows) : m_rows(rows) {}

KeysRegister::PairKey KeysRegister::pairKey(const std::optional<QString> &keyId, const std::optional<QString> &owner)
{
    return {keyId.value_or(QString()), owner.value_or(QString())};
}

bool operator==(const KeysRegister::PairKey &a, const KeysRegister::PairKey &b)
{
    return sameFolded(a.keyId, b.keyId) && sameFolded(a.owner, b.owner);
}

size_t qHash(const KeysRegister::PairKey &key, size_t seed) noexcept
{
    // A mark between the two texts keeps apart pairs whose texts run on into each other.
    const size_t hash = foldedHash(key.keyId, 0xCBF29CE484222325ull ^ seed);
    return foldedHash(key.owner, (hash ^ 0x1F) * 0x100000001B3ull);
}

void KeysRegister::follow()
{
    if (m_indexed && m_followedRevision == m_rows.table().revision())
        return;
    m_pairs.clear();
    m_pairs.reserve(m_rows.table().recordCount());
    m_rows.table().forEachStoredRow([this](RowView row, Table::RowChange) {
        const RegisterRecord pair = m_rows.of(row);
        ++m_pairs[pairKey(pair.KeyID, pair.Owner)];
    });
    followed();
}

void KeysRegister::followed()
{
    m_followedRevision = m_rows.table().revision();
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
    m_rows.append(RegisterRecord{.KeyID = keyId, .Owner = owner, .Created = when});
    ++m_pairs[key];
    followed();
    return true;
}

void KeysRegister::deleteCurrentRow()
{
    Table &table = m_rows.table();
    if (table.isEmpty())
        return;
    follow();
    const RegisterRecord pair = m_rows.current();
    const PairKey key = pairKey(pair.KeyID, pair.Owner);
    table.remove();
    if (--m_pairs[key] <= 0)
        m_pairs.remove(key);
    followed();
}

std::optional<int> KeysRegister::refreshFrom(RecordTable<KeyRecord> &keys, const QDateTime &when)
{
    LongWork work(QStringLiteral("Osvezavanje baze kljuceva..."));
    follow();
    Table &keyTable = keys.table();
    const QString keyFilter = keyTable.filter();
    std::vector<RegisterRecord> added;
    bool anyKeyRow = false;
    {
        ControlsSuspension quiet(keyTable);
        keyTable.setFiltered(false);
        anyKeyRow = !keyTable.isEmpty();
        const std::vector<KeyRecord> rows = keys.rows();
        qint64 done = 0;
        for (const KeyRecord &key : rows) {
            work.step(++done, qint64(rows.size()));
            if (m_pairs[pairKey(key.KeyID, key.Owner)]++ == 0)
                added.push_back({.KeyID = key.KeyID, .Owner = key.Owner, .Created = when});
        }
        keyTable.setFilter(keyFilter);
        keyTable.setFiltered(true);
    }
    if (!anyKeyRow)
        return std::nullopt;
    m_rows.append(added);
    followed();
    return int(added.size());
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
