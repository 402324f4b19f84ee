/*
 * Keeps a history of device write attempts as UTF-8 text, one tab-separated line per attempt, and
 * tells from it whether a configuration has changed since a device last took it. The Record
 * functions build an entry and hand it to AppendWriteHistory, which replaces the file with its old
 * bytes plus one line; ReadWriteHistory parses those lines back. lineOf and entryOf, like
 * WriteResult::text and fromText, are inverses and must change together. The digests stored in the
 * entries tie the two halves together: LastWrittenDigests reduces the history to the newest ones
 * per configuration name, and ChangedSinceLastWrite compares them with fresh ones.
 */
#include "writehistory.h"

#include "atomicfile.h"
#include "fileownership.h"
#include "historyline.h"
#include "tabseparatedline.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>
#include <charconv>

namespace pelu {

namespace {

const QString kHistoryFileName = QStringLiteral("Istorija_upisa.txt");
// Written when the file does not exist yet; an existing file gets no header, even when it is
// empty.
const QByteArray kHeader = "# Istorija upisa u uredjaje PELU-20USB: vreme, identifikacija, model, verzija, "
                           "konfiguracija, upisano, snimak, ishod, otisci podesavanja i kljuceva\n";
// lineOf writes this many fields and entryOf indexes them 0 to 9, so a new field means changing
// all three.
constexpr int kFieldCount = 10;

// Shared by text() and fromText(). These texts are stored in the file, so changing one turns the
// lines already written with it into damaged ones.
const QString kFailedAtFramePrefix = QStringLiteral("neuspelo na okviru ");
const QString kFailedBefore = QStringLiteral("neuspelo pre upisa");

QByteArray lineOf(const WriteHistoryEntry &entry)
{
    // The order is the one entryOf reads. Free texts go through OneLineField because a tab or line
    // break inside one would split the line; the digests are hex digits or empty when
    // DigestsOfWrite made them.
    const QStringList fields{entry.at.toString(kHistoryTimeFormat),
                             OneLineField(entry.identification),
                             OneLineField(entry.model),
                             OneLineField(entry.version),
                             OneLineField(entry.source),
                             OneLineField(entry.written),
                             OneLineField(entry.snapshotFile),
                             OneLineField(entry.result.text()),
                             entry.settingsDigest,
                             entry.keysDigest};
    return fields.join(u'\t').toUtf8() + '\n';
}

std::optional<WriteHistoryEntry> entryOf(const QByteArray &line)
{
    const std::optional<QStringList> read = TabSeparatedFields(line, kFieldCount, kFieldCount);
    if (!read)
        return std::nullopt;
    const QStringList &fields = *read;
    WriteHistoryEntry entry;
    entry.at = QDateTime::fromString(fields[0], kHistoryTimeFormat);
    const std::optional<WriteResult> result = WriteResult::fromText(fields[7]);
    // The time and the result are the two fields that must parse; the other texts are taken as
    // they stand, empty ones included.
    if (!entry.at.isValid() || !result)
        return std::nullopt;
    entry.identification = fields[1];
    entry.model = fields[2];
    entry.version = fields[3];
    entry.source = fields[4];
    entry.written = fields[5];
    entry.snapshotFile = fields[6];
    entry.result = *result;
    entry.settingsDigest = fields[8];
    entry.keysDigest = fields[9];
    return entry;
}

// Half of a SHA-256: the first 32 of its 64 hex digits. Stored digests are compared as text, so
// another length or hash would make each configuration written before look changed.
QString digest(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(32));
}

} // namespace

QString WriteResult::text() const
{
    switch (kind) {
    case Verified:
        return QStringLiteral("provereno");
    case Written:
        return QStringLiteral("upisano");
    case Differs:
        return QStringLiteral("uredjaj ne sadrzi upisano");
    case Unverified:
        return QStringLiteral("upisano, nije provereno");
    case FailedAtFrame:
        return kFailedAtFramePrefix + QString::number(frame);
    case FailedBefore:
        // The bare text when no reason is known, otherwise the reason in brackets, which fromText
        // takes apart again.
        return reason.isEmpty() ? kFailedBefore : kFailedBefore + QStringLiteral(" (") + reason + u')';
    case Cancelled:
        return QStringLiteral("otkazano");
    case Compared:
        return QStringLiteral("uporedjeno");
    }
    return {};
}

std::optional<WriteResult> WriteResult::fromText(const QString &text)
{
    // Compares with what text() gives for each kind, so the wording stays in one place.
    // FailedAtFrame is left out because its text carries a number. A new kind has to be added
    // here, or its lines are read as damaged.
    for (const Kind kind : {Verified, Written, Differs, Unverified, FailedBefore, Cancelled, Compared}) {
        if (text == WriteResult{kind}.text())
            return WriteResult{kind};
    }
    const QString reasonStart = kFailedBefore + QStringLiteral(" (");
    // The size check demands at least one character between the brackets. "neuspelo pre upisa ("
    // has 20 characters, so "neuspelo pre upisa ()" with 21 is refused, while "neuspelo pre upisa
    // (lozinka)" gives "lozinka".
    if (text.startsWith(reasonStart) && text.endsWith(u')') && text.size() > reasonStart.size() + 1)
        return WriteResult{FailedBefore, 0, text.mid(reasonStart.size()).chopped(1)};
    if (text.startsWith(kFailedAtFramePrefix)) {
        bool number = false;
        const int frame = text.mid(kFailedAtFramePrefix.size()).toInt(&number);
        // Frames count from 1, so a zero, a negative number or text that is no number makes the
        // line damaged.
        if (number && frame > 0)
            return WriteResult{FailedAtFrame, frame};
    }
    return std::nullopt;
}

QString WriteHistoryPath(const QString &devicesFolder)
{
    return devicesFolder + u'/' + kHistoryFileName;
}

WriteHistory ReadWriteHistory(const QString &filePath)
{
    WriteHistory history;
    history.error = ForEachLineOf(filePath, [&history](const QByteArray &line) {
        if (std::optional<WriteHistoryEntry> entry = entryOf(line))
            history.entries.push_back(std::move(*entry));
        else
            ++history.damagedLines;
    });
    return history;
}

QString AppendWriteHistory(const QString &filePath, const WriteHistoryEntry &entry)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    // makeFolder answers with a non-empty text on failure; nothing has been written at that point.
    if (!makeFolder(folder, FolderAccess::OwnerOnly).isEmpty())
        return QStringLiteral("Neuspelo pravljenje direktorijuma: ") + QDir::toNativeSeparators(folder);
    QByteArray bytes;
    QFile file(filePath);
    if (file.exists()) {
        // Stops here when the old history cannot be opened: going on would replace it with a file
        // holding just the new line.
        if (!file.open(QIODevice::ReadOnly))
            return file.errorString();
        bytes = file.readAll();
        file.close();
        // A line cut short at the end stays apart from the new one.
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            bytes += '\n';
    } else {
        bytes = kHeader;
    }
    return writeFileAtomically(filePath, bytes + lineOf(entry));
}

QString RecordInWriteHistory(const QString &devicesFolder, const WriteHistoryEntry &entry)
{
    const QString failure = AppendWriteHistory(WriteHistoryPath(devicesFolder), entry);
    return failure.isEmpty() ? QString() : QStringLiteral("Zapis o upisu nije dodat u istoriju upisa:\r") + failure;
}

namespace {

// A line about the device the summary describes, at this moment.
WriteHistoryEntry entryAbout(const DeviceSummary &device, const QString &written, WriteResult result)
{
    // Values the device did not report become empty fields. The source, the snapshot and both
    // digests stay empty, so LastWrittenDigests passes over such a line even when its result is
    // Written.
    WriteHistoryEntry entry;
    entry.at = QDateTime::currentDateTime();
    entry.identification = device.identification.value_or(QString());
    entry.model = device.model.value_or(QString());
    entry.version = device.version.value_or(QString());
    entry.written = written;
    entry.result = std::move(result);
    return entry;
}

} // namespace

QString RecordDeviceChange(const QString &devicesFolder, const DeviceSummary &device, const QString &written, bool done)
{
    // A single command has one frame, so a failure is recorded as frame 1.
    return RecordInWriteHistory(devicesFolder, entryAbout(device, written,
                                                          done ? WriteResult{WriteResult::Written}
                                                               : WriteResult{WriteResult::FailedAtFrame, 1}));
}

QString RecordRefusedWrite(const QString &devicesFolder, const DeviceSummary &device, const QString &source,
                           const QString &written, const QString &reason)
{
    WriteHistoryEntry entry = entryAbout(device, written, {WriteResult::FailedBefore, 0, reason});
    entry.source = source;
    return RecordInWriteHistory(devicesFolder, entry);
}

WriteDigests DigestsOfWrite(const ConfigurationToWrite &configuration, WriteParts parts)
{
    WriteDigests digests;
    if (parts.settings) {
        // A missing value becomes -1, which keeps it apart from a real 0: mode 1, on time 2 and no
        // minimum off time hash as "1;2;-1".
        digests.settings = digest(QStringLiteral("%1;%2;%3")
                                      .arg(configuration.Mode.value_or(-1))
                                      .arg(configuration.OnTime.value_or(-1))
                                      .arg(configuration.MinOffTime.value_or(-1))
                                      .toUtf8());
    }
    if (parts.keys) {
        // One line per slot, "key<TAB>group<TAB>owner", built in one buffer: this runs for every
        // configuration the register lists.
        QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        QByteArray keySlots;
        keySlots.reserve(kKeyTableSlots * 64);
        // Empty slots are included and the order counts, so the same keys in other slots give
        // another digest.
        for (int slot = 0; slot < kKeyTableSlots; ++slot) {
            const DeviceKeyRecord record = configuration.keys.slotAsRead(slot);
            AppendUtf8(keySlots, utf8, record.KeyID);
            keySlots += '\t';
            // Room for four characters, 0 to 9999. to_chars writes no terminating zero, so the
            // length is taken from the pointer it returns.
            char group[4];
            keySlots.append(group, std::to_chars(group, group + sizeof group, record.Group).ptr - group);
            keySlots += '\t';
            AppendUtf8(keySlots, utf8, record.Owner);
            keySlots += '\n';
        }
        digests.keys = digest(keySlots);
    }
    return digests;
}

QHash<QString, WriteDigests> LastWrittenDigests(const std::vector<WriteHistoryEntry> &history)
{
    QHash<QString, WriteDigests> written;
    // Goes from the newest entry to the oldest, and the first digest found for a part stays. If
    // the newest write sent settings A alone and an older one sent settings B with keys C, the
    // result is A and C.
    for (auto entry = history.rbegin(); entry != history.rend(); ++entry) {
        // Checked before written[] is touched, because that operator inserts: a configuration
        // without a usable write must stay out of the result.
        if (!entry->result.deviceHoldsIt() || (entry->settingsDigest.isEmpty() && entry->keysDigest.isEmpty()))
            continue;
        WriteDigests &last = written[entry->source];
        if (last.settings.isEmpty())
            last.settings = entry->settingsDigest;
        if (last.keys.isEmpty())
            last.keys = entry->keysDigest;
    }
    return written;
}

bool DiffersFromWritten(const WriteDigests &written, const WriteDigests &now)
{
    // An empty digest in written skips its part, but an empty one in now counts as a difference,
    // so now needs each part that written holds.
    return (!written.settings.isEmpty() && written.settings != now.settings) ||
           (!written.keys.isEmpty() && written.keys != now.keys);
}

std::optional<bool> ChangedSinceLastWrite(const std::vector<WriteHistoryEntry> &history, const QString &name,
                                          const ConfigurationToWrite &now)
{
    const QHash<QString, WriteDigests> written = LastWrittenDigests(history);
    const auto found = written.constFind(name);
    if (found == written.constEnd())
        return std::nullopt;
    // Both parts are computed because the last writes may have covered either; DiffersFromWritten
    // ignores the part that was not written.
    return DiffersFromWritten(*found, DigestsOfWrite(now, {.settings = true, .keys = true}));
}

} // namespace pelu
