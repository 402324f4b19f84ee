/*
 * Decides whether the user should be asked before a write, by weighing the device's identification
 * against the write history, the names of the store's other configurations and the origin of a
 * snapshot. The checks run in that order and the first that gives an answer ends the search. Each
 * doubt carries two texts, a warning for the preview and a question.
 */
#include "deviceidentity.h"

namespace pelu {

namespace {

// The configuration this device last took whole, from the history; empty when none.
QString lastConfigurationOf(const QString &identification, const std::vector<WriteHistoryEntry> &history)
{
    // The history is oldest first, so walking it backwards makes the first match the newest.
    for (auto entry = history.rbegin(); entry != history.rend(); ++entry) {
        // One digest is enough; a line with neither sent no configuration.
        const bool sentConfiguration = !entry->settingsDigest.isEmpty() || !entry->keysDigest.isEmpty();
        // A file written back (a restore) undoes a write; it is no configuration the device was given.
        const bool fileWrittenBack = entry->source.endsWith(QLatin1String(".puc"), Qt::CaseInsensitive);
        if (entry->identification == identification && sentConfiguration && !fileWrittenBack &&
            entry->result.deviceHoldsIt())
            return entry->source;
    }
    return {};
}

DeviceIdentityDoubt tookAnother(const QString &identification, const QString &last, const QString &source)
{
    // The three texts go in with one call, so a name that itself contains %2 is not filled in
    // again.
    return {QStringLiteral("Paznja: uredjaj '%1' je poslednji put primio konfiguraciju '%2', a sada se upisuje '%3'.")
                .arg(identification, last, source),
            QStringLiteral("Uredjaj '%1' je poslednji put primio konfiguraciju '%2'. Upisati '%3'?")
                .arg(identification, last, source)};
}

} // namespace

std::optional<DeviceIdentityDoubt> DoubtAboutDevice(const QString &identification, const QString &source,
                                                    const DeviceExpectation &expected,
                                                    const std::vector<WriteHistoryEntry> &history)
{
    if (identification.isEmpty())
        return std::nullopt;
    if (expected.lastConfigurationCounts) {
        const QString last = lastConfigurationOf(identification, history);
        // A known last configuration settles the matter either way. If device 'A' last took 'B'
        // and 'B' is written again, there is no doubt, even when the store also has a
        // configuration named 'A'.
        if (!last.isEmpty())
            return last == source ? std::nullopt : std::optional(tookAnother(identification, last, source));
    }
    if (identification != source && expected.otherConfigurations.contains(identification)) {
        return DeviceIdentityDoubt{
            QStringLiteral("Paznja: uredjaj nosi ime druge konfiguracije, '%1', a upisuje se '%2'.")
                .arg(identification, source),
            QStringLiteral("Uredjaj '%1' nosi ime druge konfiguracije. Upisati '%2'?").arg(identification, source)};
    }
    const QString &taken = expected.snapshotIdentification;
    // An empty snapshot identification, the default for a write of a configuration, turns this
    // check off.
    if (!taken.isEmpty() && identification != taken) {
        return DeviceIdentityDoubt{
            QStringLiteral("Paznja: snimak je uzet sa uredjaja '%1', a ovo je uredjaj '%2'.")
                .arg(taken, identification),
            QStringLiteral("Snimak je uzet sa uredjaja '%1'. Upisati ga u uredjaj '%2'?").arg(taken, identification)};
    }
    return std::nullopt;
}

} // namespace pelu
