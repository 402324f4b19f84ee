#include "journalrowrules.h"

#include "codepage.h"
#include "configstore.h"
#include "keyentry.h"
#include "keyid.h"

#include <QSet>

namespace pelu {

namespace {

// The tables by their number in the journal.
enum TableNumber { Settings = 0, Keys = 1, Register = 2 };

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString refusedKeyId(const std::optional<QString> &keyId)
{
    if (!keyId || !KeyIdToBytes(*keyId))
        return QStringLiteral("ID kljuca %1 nije oblika CC-SSSSSSSSSSSS-FF").arg(quoted(keyId.value_or(QString())));
    return {};
}

} // namespace

JournalRowRules::JournalRowRules(ConfigStore &store) : m_store(store) {}

QString JournalRowRules::refusedRow(int table, std::span<const QVariant> row) const
{
    switch (table) {
    case Settings:
        return refusedSettings(row);
    case Keys:
        return refusedKey(row);
    case Register:
        return refusedPair(row);
    }
    return {};
}

QString JournalRowRules::refusedSettings(std::span<const QVariant> row) const
{
    const ConfigurationRecord configuration = m_store.settingsRows().of(RowValues(row.begin(), row.end()));
    if (configuration.DeviceConfigID.value_or(QString()).isEmpty())
        return QStringLiteral("konfiguracija nema ime");
    return {};
}

QString JournalRowRules::refusedKey(std::span<const QVariant> row) const
{
    const KeyRecord key = m_store.keyRows().of(RowValues(row.begin(), row.end()));
    if (const QString refusal = refusedKeyId(key.KeyID); !refusal.isEmpty())
        return refusal;
    if (key.Group && (*key.Group < 0 || *key.Group > kMaxKeyGroup))
        return QStringLiteral("grupa %1 kljuca %2 nije broj od 0 do %3")
            .arg(*key.Group)
            .arg(*key.KeyID)
            .arg(kMaxKeyGroup);
    return refusedOwner(key.Owner.value_or(QString()));
}

QString JournalRowRules::refusedPair(std::span<const QVariant> row) const
{
    const RegisterRecord pair = m_store.registerRows().of(RowValues(row.begin(), row.end()));
    if (const QString refusal = refusedKeyId(pair.KeyID); !refusal.isEmpty())
        return refusal;
    return refusedOwner(pair.Owner.value_or(QString()));
}

QString JournalRowRules::refusedOwner(const QString &text) const
{
    if (text.isEmpty() || text == m_lastGoodOwner)
        return {};
    const CodePage &codePage = CodePage::windows1250();
    for (const QChar character : text) {
        if (codePage.encode(character.unicode()) == 0)
            return QStringLiteral("ime vlasnika %1 ima znak koji uredjaj ne moze da upamti (U+%2)")
                .arg(quoted(text))
                .arg(QString::number(character.unicode(), 16).toUpper().rightJustified(4, u'0'));
    }
    m_lastGoodOwner = text;
    return {};
}

QString JournalRowRules::refusedEntry(const EntryRows &rows) const
{
    Table &settings = m_store.cdsConfigSettings();
    Table &keys = m_store.cdsConfigKeys();
    const int nameField = settings.fieldIndex(u"DeviceConfigID");
    for (int rowId : rows.written[Settings]) {
        if (!settings.isLiveRow(rowId))
            continue;
        const QString name = settings.storedRow(rowId)[size_t(nameField)].toString();
        bool taken = false;
        settings.forEachIndexedRow([&](RowView row) {
            taken = taken || (row.rowId() != size_t(rowId) &&
                              row[size_t(nameField)].toString().compare(name, Qt::CaseInsensitive) == 0);
        });
        if (taken)
            return QStringLiteral("konfiguracija %1 vec postoji").arg(quoted(name));
    }
    if (rows.written[Keys].empty())
        return {};
    // Most entries change keys only: the names are gathered again when the settings changed.
    if (m_namesRevision != settings.revision()) {
        m_names.clear();
        settings.forEachIndexedRow([&](RowView row) { m_names.insert(row[size_t(nameField)].toString()); });
        m_namesRevision = settings.revision();
    }
    const int keyConfigurationField = keys.fieldIndex(u"DeviceConfigID");
    for (int rowId : rows.written[Keys]) {
        if (!keys.isLiveRow(rowId))
            continue;
        const QString name = keys.storedRow(rowId)[size_t(keyConfigurationField)].toString();
        if (!m_names.contains(name))
            return QStringLiteral("konfiguracija %1 kojoj kljuc pripada ne postoji").arg(quoted(name));
    }
    return {};
}

} // namespace pelu
