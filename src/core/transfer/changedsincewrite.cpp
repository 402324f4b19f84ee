/*
 * Tells which configurations of the store differ from what the write history last recorded for
 * them, by comparing digests. A call first follows the history file, then the store's tables, and
 * compares only when one of them changed. Settings, key rows and digests are kept per name between
 * calls, so that only configurations whose written content changed are fingerprinted again.
 * followStore reads the history that followHistory loaded, so their order is fixed.
 */
#include "changedsincewrite.h"

#include "configstore.h"
#include "configurationsource.h"
#include "snapshotfile.h"

namespace pelu {

namespace {

// What a write takes of a configuration's settings row: another description leaves its
// fingerprints as they are.
ConfigurationRecord writtenPart(const ConfigurationRecord &settings)
{
    // The fields not copied keep their defaults, so a change in them neither marks a configuration
    // dirty nor enters its digests.
    ConfigurationRecord written;
    written.DeviceModel = settings.DeviceModel;
    written.Mode = settings.Mode;
    written.OnTime = settings.OnTime;
    written.MinOffTime = settings.MinOffTime;
    return written;
}

} // namespace

const QSet<QString> &ChangedSinceWrite::of(ConfigStore &store)
{
    // Asked at every call, before the tables are compared, because the history file can change
    // while both tables keep their revisions.
    const bool otherHistory = followHistory(WriteHistoryPath(DevicesFolder(store.exchangeFolder())));
    const Table &keys = store.cdsConfigKeys();
    // The index fields belong to the state seen because the key rows are walked in index order,
    // and that order decides which rows are taken and how they line up with the kept ones.
    const TablesSeen tables{store.cdsConfigSettings().revision(), keys.revision(), keys.indexFieldNames()};
    if (!otherHistory && m_tables == tables)
        return m_changed;
    followStore(store);
    m_tables = tables;
    m_changed.clear();
    for (auto configuration = m_configurations.cbegin(); configuration != m_configurations.cend(); ++configuration) {
        // Every entry that followStore leaves has digests: one that came without them was marked
        // dirty there and fingerprinted.
        if (DiffersFromWritten(m_history->written.value(configuration.key()), *configuration->digests))
            m_changed.insert(configuration.key());
    }
    return m_changed;
}

bool ChangedSinceWrite::followHistory(const QString &path)
{
    // The identity is taken before the read: a line added meanwhile gives another one at the next call.
    const std::optional<FileIdentity> identity = identityOf(path);
    if (m_history && m_history->path == path && m_history->identity == identity)
        return false;
    m_history = HistoryRead{path, identity, LastWrittenDigests(ReadWriteHistory(path).entries)};
    return true;
}

void ChangedSinceWrite::followStore(ConfigStore &store)
{
    const QHash<QString, WriteDigests> &written = m_history->written;
    // Only names in the history are followed; a configuration that was never written is not
    // reported as changed.
    m_configurations.removeIf([&](const auto &configuration) { return !written.contains(configuration.key()); });
    for (auto name = written.cbegin(); name != written.cend(); ++name) {
        Fingerprinted &configuration = m_configurations[name.key()];
        configuration.inStore = false;
    }

    // A write takes the first configuration of a name.
    QSet<QString> dirty;
    for (const ConfigurationRecord &row : store.settingsRows().rows()) {
        const QString name = row.DeviceConfigID.value_or(QString());
        const auto found = m_configurations.find(name);
        if (found == m_configurations.end() || found->inStore)
            continue;
        found->inStore = true;
        const ConfigurationRecord settings = writtenPart(row);
        // An entry just made has no digests yet and is dirty even if its settings equal the
        // defaults.
        if (!found->digests || found->settings != settings) {
            found->settings = settings;
            dirty.insert(name);
        }
    }
    // Done before the walk below takes pointers into m_configurations, since removing entries can
    // move others.
    m_configurations.removeIf([](const auto &configuration) { return !configuration->inStore; });

    // The key rows are compared where they lie, and made again from the first one that differs.
    struct Walked
    {
        Fingerprinted *configuration;
        std::size_t rows = 0;
        bool differs = false;
    };
    QHash<QString, Walked> walked;
    for (auto configuration = m_configurations.begin(); configuration != m_configurations.end(); ++configuration)
        walked.insert(configuration.key(), {&*configuration});
    const Table &keys = store.cdsConfigKeys();
    KeyRowsToWrite keyRows(keys);
    // Resolves each name once per text id. The pointers lead into walked, which must not gain
    // entries from here on; a null pointer marks a name that is not followed, whose rows are
    // skipped.
    QHash<TextPool::Id, Walked *> walkOf;
    keys.forEachIndexedRow([&](RowView row) {
        const TextPool::Id nameId = keyRows.configurationId(row);
        auto found = walkOf.constFind(nameId);
        if (found == walkOf.constEnd()) {
            const auto named = walked.find(keyRows.configuration(row).toString());
            found = walkOf.insert(nameId, named == walked.end() ? nullptr : &*named);
        }
        Walked *walk = *found;
        // Rows past kKeyTableSlots are neither compared nor kept, so a change among them alone
        // leaves the digests as they are.
        if (!walk || walk->rows == std::size_t(kKeyTableSlots))
            return;
        std::vector<DeviceKeyRecord> &rows = walk->configuration->rows;
        // With A, B, C kept and A, X, C in the table, the second row differs: the kept rows are
        // cut to A, then X and C are appended. A row beyond the kept ones counts as a difference
        // too.
        if (!walk->differs && (walk->rows >= rows.size() || !keyRows.holds(row, rows[walk->rows]))) {
            walk->differs = true;
            rows.resize(walk->rows);
        }
        if (walk->differs)
            rows.push_back(keyRows.record(row));
        ++walk->rows;
    });
    for (auto walk = walked.begin(); walk != walked.end(); ++walk) {
        std::vector<DeviceKeyRecord> &rows = walk->configuration->rows;
        // Catches rows missing at the end, where no comparison failed: 5 kept and 3 walked, all
        // equal, leaves 3 and marks the name dirty. A configuration whose rows are all gone ends
        // with none.
        if (walk->differs || walk->rows < rows.size()) {
            rows.resize(walk->rows);
            dirty.insert(walk.key());
        }
    }

    // Runs after both passes, so a name whose settings and key rows both changed is fingerprinted
    // once, from its final content.
    for (const QString &name : dirty) {
        Fingerprinted &configuration = m_configurations[name];
        configuration.digests =
            DigestsOfWrite(ConfigurationToWriteFrom(configuration.settings, configuration.rows), {true, true});
    }
}

} // namespace pelu
