/*
 * Works out what changed between two states of the store and keeps the changes as tab-separated
 * lines of a text log in the data folder. StoreRowsOf and ReadStoreRows bring the open store and a
 * store file to the same plain rows, which ChangesBetween compares. AppendChangeLog moves a full
 * log aside and writes the lines as one batch; ReadChangeLogOfKey goes through the logs from the
 * oldest on and parses the lines that matter for one key. Writer and reader share the field order
 * and the texts of ChangeKindText, so these must change together.
 */
#include "changelog.h"

#include "commanderror.h"
#include "configstore.h"
#include "datapacket.h"
#include "fileownership.h"
#include "tabseparatedline.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSysInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace pelu {

namespace {

const QString kFileBase = QStringLiteral("Istorija_promena");
const QByteArray kHeader = "# Istorija promena baze PELU-20USB: vreme, korisnik@racunar, promena, konfiguracija, "
                           "kljuc, grupa pre, vlasnik pre, grupa posle, vlasnik posle, konfiguracija pre, povod\n";
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// The time and the user come first, and appendTail writes the other nine.
constexpr int kFieldCount = 11;
// Lines written before the label was kept end after the configuration before.
constexpr int kUnlabelledFieldCount = 10;
// The three configuration kinds of ChangeKindText begin with this, blank included. The reader
// picks out their lines by it before parsing, so a new configuration kind needs the same
// beginning.
const QByteArray kConfigurationKind = "konfiguracija ";

// appendTail uses the kinds' values as indexes into an array of this list's length, so they must
// run from 0 without gaps. A kind left out here would also not be recognised by entryOf.
constexpr StoreChange::Kind kKinds[] = {
    StoreChange::KeyAdded,
    StoreChange::KeyRemoved,
    StoreChange::KeyRevoked,
    StoreChange::KeyChanged,
    StoreChange::ConfigurationAdded,
    StoreChange::ConfigurationDeleted,
    StoreChange::ConfigurationRenamed,
};

QByteArray field(const QString &text)
{
    QByteArray bytes;
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    AppendField(bytes, utf8, text);
    return bytes;
}

// No group leaves the field empty, which groupOf reads back as no group, so 0 stays distinct from
// none. Twelve characters hold any 32-bit number, the longest being -2147483648 with eleven.
void appendGroup(QByteArray &bytes, const std::optional<int> &group)
{
    if (!group)
        return;
    char digits[12];
    bytes.append(digits, std::to_chars(digits, digits + sizeof digits, *group).ptr - digits);
}

// Writes fields 2 to 10 of a line, counted from 0, in the order in which entryOf reads them, and
// the line's end. The tabs are written for empty fields too, since the reader goes by position.
void appendTail(QByteArray &bytes, QStringEncoder &utf8, const StoreChange &change, const QString &label)
{
    // Built on the first call and kept, so that a long run of changes does not convert the same
    // few texts again.
    static const std::array<QByteArray, std::size(kKinds)> kindTexts = [] {
        std::array<QByteArray, std::size(kKinds)> texts;
        for (StoreChange::Kind kind : kKinds)
            texts[size_t(kind)] = ChangeKindText(kind).toUtf8();
        return texts;
    }();
    bytes += kindTexts[size_t(change.kind)];
    bytes += '\t';
    AppendField(bytes, utf8, change.configuration);
    bytes += '\t';
    AppendField(bytes, utf8, change.keyId);
    bytes += '\t';
    appendGroup(bytes, change.groupBefore);
    bytes += '\t';
    AppendField(bytes, utf8, change.ownerBefore);
    bytes += '\t';
    appendGroup(bytes, change.groupAfter);
    bytes += '\t';
    AppendField(bytes, utf8, change.ownerAfter);
    bytes += '\t';
    AppendField(bytes, utf8, change.configurationBefore);
    bytes += '\t';
    AppendField(bytes, utf8, label);
    bytes += '\n';
}

// An empty text leaves ok as it was, so the caller has to set it to true beforehand.
std::optional<int> groupOf(const QString &text, bool *ok)
{
    if (text.isEmpty())
        return std::nullopt;
    const int group = text.toInt(ok);
    return group;
}

std::optional<ChangeLogEntry> entryOf(QByteArrayView line)
{
    const std::optional<QStringList> read = TabSeparatedFields(line, kUnlabelledFieldCount, kFieldCount);
    if (!read)
        return std::nullopt;
    const QStringList &fields = *read;
    ChangeLogEntry entry;
    entry.at = QDateTime::fromString(fields[0], kTimeFormat);
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                   [&](StoreChange::Kind k) { return ChangeKindText(k) == fields[2]; });
    // Starts as true for the sake of empty groups. The second group is read only after the first
    // went well, because toInt would set the flag to true again and hide a bad first group.
    bool groupsRead = true;
    entry.change.groupBefore = groupOf(fields[5], &groupsRead);
    if (groupsRead)
        entry.change.groupAfter = groupOf(fields[7], &groupsRead);
    if (!entry.at.isValid() || kind == std::end(kKinds) || !groupsRead)
        return std::nullopt;
    entry.who = fields[1];
    entry.change.kind = *kind;
    entry.change.configuration = fields[3];
    entry.change.keyId = fields[4];
    entry.change.ownerBefore = fields[6];
    entry.change.ownerAfter = fields[8];
    entry.change.configurationBefore = fields[9];
    // A line of ten fields is accepted as well and leaves the label empty.
    if (fields.size() == kFieldCount)
        entry.label = fields[10];
    return entry;
}

// The identifier is compared without regard to letter case, the configuration's name exactly:
// "0a1f" and "0A1F" in one configuration are the same key. The tab keeps the two parts from
// running together, as "A1" with "2" and "A" with "12" otherwise would.
QString identity(const QString &configuration, const QString &keyId)
{
    return configuration + u'\t' + keyId.toUpper();
}

QString rotatedPath(const QString &dataFolder, int generation)
{
    return dataFolder + u'/' + kFileBase + u'.' + QString::number(generation) + QStringLiteral(".txt");
}

// The size is looked at before a batch is added, so a log can outgrow the limit by that batch. A
// missing log has size 0 and is left at that.
void rotateWhenFull(const QString &dataFolder)
{
    const QString current = ChangeLogPath(dataFolder);
    if (QFileInfo(current).size() < kChangeLogRotateBytes)
        return;
    // QFile::rename does not replace an existing file, so the oldest generation goes first and the
    // others move up from the highest number down, each into a name just vacated. The current log
    // becomes generation 1 last.
    QFile::remove(rotatedPath(dataFolder, kChangeLogGenerations));
    for (int generation = kChangeLogGenerations - 1; generation >= 1; --generation)
        QFile::rename(rotatedPath(dataFolder, generation), rotatedPath(dataFolder, generation + 1));
    QFile::rename(current, rotatedPath(dataFolder, 1));
}

// Must be called right after the failed system call, before another call can change errno.
QString systemError()
{
    return qt_error_string(errno);
}

} // namespace

StoreRows StoreRowsOf(ConfigStore &store)
{
    StoreRows rows;
    for (const ConfigurationRecord &configuration : store.settingsRows().rows())
        rows.configurations << configuration.DeviceConfigID.value_or(QString());
    store.cdsConfigKeys().forEachStoredRow([&](RowView row, Table::RowChange) {
        const KeyRecord key = store.keyRows().of(row);
        rows.keys.push_back({key.DeviceConfigID.value_or(QString()), key.KeyID.value_or(QString()), key.Group,
                             key.Owner.value_or(QString())});
    });
    return rows;
}

// A store file that does not exist counts as an empty store, so everything in the later state
// shows as added. No value at all means that the file could not be read, with the reason in error
// when the caller passed one.
std::optional<StoreRows> ReadStoreRows(const QString &storeFile, QString *error)
{
    StoreRows rows;
    if (!QFileInfo::exists(storeFile))
        return rows;
    const QList<FieldDef> fields = ConfigStore::storeRowFields();
    // Columns are found by name once, ahead of the rows. Each name asked for must be among the
    // store's fields: a name not found gives the position behind the last cell.
    const auto position = [&fields](QStringView name) {
        return std::size_t(
            std::find_if(fields.begin(), fields.end(), [name](const FieldDef &f) { return f.name == name; }) -
            fields.begin());
    };
    const std::size_t kind = position(u"DataType");
    const std::size_t configuration = position(u"DeviceConfigID");
    const std::size_t key = position(u"KeyID");
    const std::size_t group = position(u"Group");
    const std::size_t owner = position(u"Owner");
    try {
        readPacketFile(fields, storeFile, [&](std::span<const CellView> row) {
            if (row[kind].text == u"Settings")
                rows.configurations << row[configuration].text.toString();
            else if (row[kind].text == u"Keys")
                rows.keys.push_back({row[configuration].text.toString(), row[key].text.toString(),
                                     row[group].null ? std::nullopt : std::optional<int>(int(row[group].number)),
                                     row[owner].text.toString()});
        });
    } catch (const CommandError &failure) {
        if (error)
            *error = failure.message();
        return std::nullopt;
    }
    return rows;
}

// Renames are settled first, because the comparison of keys depends on them. The changes come out
// as renames, configurations added, configurations deleted, keys added or changed in the later
// state's order, and last the keys gone in the earlier state's order. The keys of an added or
// deleted configuration are listed one by one besides the configuration itself.
std::vector<StoreChange> ChangesBetween(const StoreRows &before, const StoreRows &after)
{
    std::vector<StoreChange> changes;
    const QSet<QString> configurationsBefore(before.configurations.begin(), before.configurations.end());
    const QSet<QString> configurationsAfter(after.configurations.begin(), after.configurations.end());
    // Filled just for configurations found on one side, as no others can take part in a rename.
    // Identifiers are in upper case, so a change of letter case does not hide one.
    QHash<QString, QSet<QString>> keySets; // of the configurations gone and come, for a rename
    const auto keySetsOf = [&](const StoreRows &rows, const QSet<QString> &other) {
        for (const StoreRows::Key &key : rows.keys) {
            if (!other.contains(key.configuration))
                keySets[key.configuration].insert(key.keyId.toUpper());
        }
    };
    keySetsOf(before, configurationsAfter);
    keySetsOf(after, configurationsBefore);

    // A name gone and one come with the same keys: the new name of the old.
    QHash<QString, QString> renamedTo;
    QSet<QString> renamedFrom;
    for (const QString &gone : before.configurations) {
        // A configuration without keys is not matched, since two empty ones would look alike
        // without being related.
        if (configurationsAfter.contains(gone) || keySets.value(gone).isEmpty())
            continue;
        for (const QString &come : after.configurations) {
            // The first new name with an equal key set is taken, and it is then barred for other
            // old names. When "A" with keys 1 and 2 is gone and "B" and "C" have come with those
            // keys, "A" became "B" and "C" is added.
            if (!configurationsBefore.contains(come) && !renamedFrom.contains(come) &&
                keySets.value(come) == keySets.value(gone)) {
                renamedTo.insert(gone, come);
                renamedFrom.insert(come);
                changes.push_back(
                    {.kind = StoreChange::ConfigurationRenamed, .configuration = come, .configurationBefore = gone});
                break;
            }
        }
    }
    for (const QString &name : after.configurations) {
        if (!configurationsBefore.contains(name) && !renamedFrom.contains(name))
            changes.push_back({.kind = StoreChange::ConfigurationAdded, .configuration = name});
    }
    for (const QString &name : before.configurations) {
        if (!configurationsAfter.contains(name) && !renamedTo.contains(name))
            changes.push_back({.kind = StoreChange::ConfigurationDeleted, .configuration = name});
    }

    // Earlier keys are entered under their configuration's new name, so a rename alone does not
    // show each key as removed and added. The pointers lead into before.keys, which must stay
    // unchanged while they are used. Of two rows with the same identity the later one counts.
    QHash<QString, const StoreRows::Key *> keysBefore;
    keysBefore.reserve(qsizetype(before.keys.size()));
    for (const StoreRows::Key &key : before.keys)
        keysBefore.insert(identity(renamedTo.value(key.configuration, key.configuration), key.keyId), &key);
    QSet<QString> heldAfter; // identifiers
    QSet<QString> identitiesAfter;
    identitiesAfter.reserve(qsizetype(after.keys.size()));
    for (const StoreRows::Key &key : after.keys) {
        heldAfter.insert(key.keyId.toUpper());
        const QString id = identity(key.configuration, key.keyId);
        identitiesAfter.insert(id);
        const StoreRows::Key *old = keysBefore.value(id);
        if (!old)
            changes.push_back({.kind = StoreChange::KeyAdded,
                               .configuration = key.configuration,
                               .keyId = key.keyId,
                               .groupAfter = key.group,
                               .ownerAfter = key.owner});
        else if (old->group != key.group || old->owner != key.owner)
            changes.push_back({StoreChange::KeyChanged, key.configuration, key.keyId, old->group, old->owner, key.group,
                               key.owner, QString()});
    }
    for (const StoreRows::Key &key : before.keys) {
        const QString configuration = renamedTo.value(key.configuration, key.configuration);
        if (identitiesAfter.contains(identity(configuration, key.keyId)))
            continue;
        // A key still held by some configuration was removed from this one; a key held nowhere any
        // more was revoked. With a key in "A" and "B", dropping it from "A" gives one removal,
        // dropping it from both gives two revocations.
        const bool heldElsewhere = heldAfter.contains(key.keyId.toUpper());
        changes.push_back({heldElsewhere ? StoreChange::KeyRemoved : StoreChange::KeyRevoked, key.configuration,
                           key.keyId, key.group, key.owner, std::nullopt, QString(), QString()});
    }
    return changes;
}

// These texts are stored in the log and compared by entryOf to find the kind again. Changing one
// makes the lines already written with it count as damaged.
QString ChangeKindText(StoreChange::Kind kind)
{
    switch (kind) {
    case StoreChange::KeyAdded:
        return QStringLiteral("dodat");
    case StoreChange::KeyRemoved:
        return QStringLiteral("uklonjen");
    case StoreChange::KeyRevoked:
        return QStringLiteral("povucen");
    case StoreChange::KeyChanged:
        return QStringLiteral("izmenjen");
    case StoreChange::ConfigurationAdded:
        return QStringLiteral("konfiguracija dodata");
    case StoreChange::ConfigurationDeleted:
        return QStringLiteral("konfiguracija obrisana");
    case StoreChange::ConfigurationRenamed:
        return QStringLiteral("konfiguracija preimenovana");
    }
    return {};
}

QString CurrentUserAndHost()
{
    // An account without an entry is shown by its number. The name is copied at once, as
    // getpwuid's result may be overwritten by the next such call.
    const passwd *user = ::getpwuid(::getuid());
    QString name = user ? QString::fromLocal8Bit(user->pw_name) : QString::number(::getuid());
    const QString sudoUser = qEnvironmentVariable("SUDO_USER");
    if (::getuid() == 0 && !sudoUser.isEmpty())
        name += QStringLiteral(" (sudo %1)").arg(sudoUser);
    return name + u'@' + QSysInfo::machineHostName();
}

QString ChangeLogPath(const QString &dataFolder)
{
    return dataFolder + u'/' + kFileBase + QStringLiteral(".txt");
}

// Oldest first: the highest generation, down to 1, then the current log. ReadChangeLogOfKey relies
// on this for the order of its entries.
QStringList ChangeLogFiles(const QString &dataFolder)
{
    QStringList files;
    for (int generation = kChangeLogGenerations; generation >= 1; --generation) {
        if (QFileInfo::exists(rotatedPath(dataFolder, generation)))
            files << rotatedPath(dataFolder, generation);
    }
    if (QFileInfo::exists(ChangeLogPath(dataFolder)))
        files << ChangeLogPath(dataFolder);
    return files;
}

// Gives all the changes the same time and an empty label, and leaves the writing to the overload
// for encoded changes.
QString AppendChangeLog(const QString &dataFolder, const std::vector<StoreChange> &changes, const QDateTime &at,
                        const QString &who)
{
    std::vector<EncodedChange> encoded;
    encoded.reserve(changes.size());
    const qint64 moment = at.toMSecsSinceEpoch();
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    for (const StoreChange &change : changes) {
        encoded.push_back({moment, {}});
        appendTail(encoded.back().tail, utf8, change, QString());
    }
    return AppendChangeLog(dataFolder, encoded, who);
}

QByteArray ChangeLineTail(const StoreChange &change, const QString &label)
{
    QByteArray tail;
    tail.reserve(128);
    // Kept between calls to save setting it up for every change, and one per thread because an
    // encoder object must not be used by two threads at once.
    static thread_local QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    appendTail(tail, utf8, change, label);
    return tail;
}

QString AppendChangeLog(const QString &dataFolder, std::span<const EncodedChange> changes, const QString &who)
{
    // Without changes the log is neither rotated nor created.
    if (changes.empty())
        return {};
    rotateWhenFull(dataFolder);
    const QString path = ChangeLogPath(dataFolder);
    const QByteArray encoded = QFile::encodeName(path);
    // Asked after the rotation, which may have moved the log away: the file opened next is then
    // new and needs the header.
    const bool fresh = !QFileInfo::exists(path);
    const int descriptor = ::open(encoded.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return QStringLiteral("%1: %2").arg(path, systemError());
    QByteArray bytes = fresh ? kHeader : QByteArray();
    QString failure;
    // A new log that root makes in a user's folder is the user's; a root that may not give files away
    // keeps it.
    if (const std::optional<FileOwner> owner = fresh ? ownerOfNewEntriesIn(dataFolder) : std::nullopt;
        owner && ::fchown(descriptor, owner->user, owner->group) != 0 && errno != EPERM)
        failure = systemError();
    const QByteArray whoField = field(who);
    qsizetype size = bytes.size();
    // The time's text is as long as its format, 19 characters, and the 2 stands for the tabs after
    // the time and after the user.
    for (const EncodedChange &change : changes)
        size += kTimeFormat.size() + whoField.size() + 2 + change.tail.size();
    bytes.reserve(size);
    // Changes come in bursts: the time's text is made once for each second, as the local time is
    // costly to find.
    qint64 second = 0;
    QByteArray time;
    for (const EncodedChange &change : changes) {
        // Times of 1500 and 1999 ms both fall in second 1 and share one text. The test for an
        // empty text covers a first change in second 0, which equals the starting value.
        if (const qint64 at = change.at / 1000; at != second || time.isEmpty()) {
            second = at;
            time = QDateTime::fromMSecsSinceEpoch(change.at).toString(kTimeFormat).toLatin1() + '\t' + whoField + '\t';
        }
        bytes += time;
        bytes += change.tail;
    }
    qsizetype written = 0;
    // write may take just part of the bytes, so the loop goes on from where it stopped, and an
    // interrupted call is tried again. A failure noted earlier keeps anything from being written.
    while (written < bytes.size() && failure.isEmpty()) {
        const ssize_t count = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno != EINTR)
            failure = systemError();
        else if (count > 0)
            written += count;
    }
    // Syncing comes before closing, while the descriptor is still valid. The descriptor is closed
    // after a failure too, and the first failure is the one reported.
    if (failure.isEmpty() && ::fsync(descriptor) != 0)
        failure = systemError();
    if (::close(descriptor) != 0 && failure.isEmpty())
        failure = systemError();
    return failure.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(path, failure);
}

// Besides the key's own lines, the changes of all configurations are returned. A log that cannot
// be opened sets the error and is passed over, so entries may be present along with an error.
ChangeLogRead ReadChangeLogOfKey(const QString &dataFolder, const QString &keyId)
{
    ChangeLogRead read;
    const QByteArray key = keyId.toUpper().toUtf8();
    for (const QString &path : ChangeLogFiles(dataFolder)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            read.error = QStringLiteral("%1: %2").arg(path, file.errorString());
            continue;
        }
        const QByteArray bytes = file.readAll();
        const QByteArrayView all(bytes);
        qsizetype start = 0;
        while (start < all.size()) {
            qsizetype end = all.indexOf('\n', start);
            // A last line without a line end is still looked at.
            if (end < 0)
                end = all.size();
            QByteArrayView line = all.sliced(start, end - start);
            start = end + 1;
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            // One pass over the line: its tabs, and where its kind and its key begin.
            int tabs = 0;
            qsizetype kindAt = -1;
            qsizetype keyAt = -1;
            for (qsizetype i = 0; i < line.size(); ++i) {
                if (line[i] != '\t')
                    continue;
                ++tabs;
                if (tabs == 2)
                    kindAt = i + 1;
                else if (tabs == 4)
                    keyAt = i + 1;
            }
            // Ten tabs make a line with a label, nine one without. This check also guarantees that
            // both positions were found, which the slices below depend on.
            if (tabs != kFieldCount - 1 && tabs != kUnlabelledFieldCount - 1) {
                ++read.damagedLines;
                continue;
            }
            // The size must exceed the key's, so that the tab behind it lies within the line. That
            // tab makes the match a whole field: looking for "12" does not find "123".
            const bool ofTheKey = line.size() - keyAt > key.size() &&
                                  qstrnicmp(line.data() + keyAt, key.constData(), key.size()) == 0 &&
                                  line[keyAt + key.size()] == '\t';
            const bool ofAConfiguration = line.sliced(kindAt).startsWith(kConfigurationKind);
            if (!ofTheKey && !ofAConfiguration)
                continue;
            // Lines of other keys were passed over unparsed, so a bad time or group in them is not
            // counted as damage, whereas a wrong number of tabs is counted in any line.
            if (std::optional<ChangeLogEntry> entry = entryOf(line)) {
                read.entries.push_back(std::move(*entry));
            } else {
                ++read.damagedLines;
            }
        }
    }
    return read;
}

QString ChangeLogFailureText(const QString &reason)
{
    return QStringLiteral("Baza je sacuvana, ali promene nisu upisane u istoriju promena: %1").arg(reason);
}

} // namespace pelu
