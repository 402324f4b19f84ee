/*
 * Turns a CSV key list into checked key records, appends them to the current configuration, and
 * writes that configuration's list out as CSV. Reading, checking and appending are separate steps:
 * CheckKeyList works only on the file's bytes and an ImportTarget, a snapshot of the
 * configuration, and ImportKeyList alone changes the store. The snapshot is not refreshed, so the
 * key list and the current configuration must stay the same between taking it and importing.
 * ImportKeyList repeats none of the checks.
 */
#include "keylistimport.h"

#include "commanderror.h"
#include "configstore.h"
#include "keycsv.h"
#include "keyentry.h"
#include "keyid.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace pelu {

namespace {

constexpr int kDeviceSlots = 512;
constexpr int kMaxOwner = 30;
constexpr qsizetype kShownLineLength = 80;
// The order matters too: the line checks read fields 0, 1 and 2 as identifier, group and owner.
const QStringList kHeader{QStringLiteral("KeyID"), QStringLiteral("Group"), QStringLiteral("Owner")};

bool isHeader(const QStringList &fields)
{
    if (fields.size() != kHeader.size())
        return false;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].compare(kHeader[i], Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// A spreadsheet saves every column of the area it used, so a key list may come with empty fields after
// its three.
QStringList withoutTrailingEmptyFields(QStringList fields)
{
    // One field always stays, so a row of nothing but separators becomes a single empty field, not
    // an empty list.
    while (fields.size() > 1 && fields.back().isEmpty())
        fields.removeLast();
    return fields;
}

QString shownLine(const QStringList &fields)
{
    // Joined with semicolons even when the file uses commas. A longer text is cut to 80 characters
    // plus three dots.
    const QString text = fields.join(u';');
    return text.size() <= kShownLineLength ? text : text.left(kShownLineLength) + QStringLiteral("...");
}

} // namespace

QByteArray ReadKeyListFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw CommandError(QStringLiteral("Datoteka ne postoji: %1").arg(path));
    // Tested before opening, because opening a named pipe could wait for a writer.
    if (!info.isFile())
        throw CommandError(QStringLiteral("Nije obicna datoteka: %1").arg(path));
    if (info.size() > kMaxKeyListFileBytes)
        throw CommandError(QStringLiteral("Datoteka je prevelika za listu kljuceva (najvise %1 MB): %2")
                               .arg(kMaxKeyListFileBytes / (1024 * 1024))
                               .arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CommandError(QStringLiteral("Datoteka se ne moze citati: %1\r%2").arg(path, file.errorString()));
    // The file may have grown since its size was asked for. Reading one byte past the limit tells
    // a file of exactly the limit, which passes, from a larger one without loading all of it.
    QByteArray bytes = file.read(kMaxKeyListFileBytes + 1);
    if (bytes.size() > kMaxKeyListFileBytes)
        throw CommandError(QStringLiteral("Datoteka je prevelika za listu kljuceva: %1").arg(path));
    return bytes;
}

KeyListImportCheck CheckKeyList(const QByteArray &bytes, const ImportTarget &target)
{
    KeyListImportCheck check;
    // Tested on the raw bytes, before decoding. Latin text saved as UTF-16 also has zero bytes and
    // is refused here.
    if (bytes.contains('\0')) {
        check.fileProblem = QStringLiteral("Datoteka nije tekst (CSV): ima binarne bajtove.");
        return check;
    }
    const QString text = DecodeCsvText(bytes);
    const qsizetype firstLineEnd = text.indexOf(u'\n');
    // The first line alone decides: one semicolon in it makes the semicolon the separator for the
    // whole file, otherwise it is the comma. A text without a line break counts as one line.
    const QChar separator =
        QStringView(text).left(firstLineEnd < 0 ? text.size() : firstLineEnd).contains(u';') ? u';' : u',';
    const std::vector<CsvRecord> records = ParseCsv(text, separator);
    if (records.empty() || !isHeader(withoutTrailingEmptyFields(records.front().fields))) {
        check.fileProblem = QStringLiteral("Prvi red datoteke mora biti zaglavlje KeyID;Group;Owner.");
        return check;
    }

    QHash<QString, int> lineOfKey;
    lineOfKey.reserve(qsizetype(records.size()));
    // Counts down with each accepted key, so the file's own lines use up the room as well.
    int room = target.room;
    for (size_t i = 1; i < records.size(); ++i) {
        const CsvRecord &record = records[i];
        // For "X;5;" the three fields are cut to two and the loop below restores the empty third,
        // so the line is refused for its owner. "X;5" had only two fields and is refused for its
        // field count.
        QStringList fields = withoutTrailingEmptyFields(record.fields);
        // An empty owner at the end is a field still: "KeyID;Group;" lacks its owner, not a field.
        while (fields.size() < kHeader.size() && fields.size() < record.fields.size())
            fields << QString();
        // Shows the fields as read, before trailing empty ones were cut. Each check leaves the
        // loop after its first refusal, so a line gets one reason.
        const auto refuse = [&](const QString &reason) {
            check.refused.push_back({record.line, reason, shownLine(record.fields)});
        };
        const bool empty = std::all_of(record.fields.cbegin(), record.fields.cend(),
                                       [](const QString &field) { return field.trimmed().isEmpty(); });
        // An unclosed quote is reported even when the fields look blank, since it runs on to the
        // end of the file.
        if (empty && !record.unterminatedQuote)
            continue; // a blank line, or a spreadsheet's empty row
        if (record.unterminatedQuote) {
            refuse(QStringLiteral("navodnik nije zatvoren do kraja datoteke"));
            continue;
        }
        if (fields.size() != kHeader.size()) {
            refuse(QStringLiteral("broj polja nije 3 (KeyID, Group, Owner)"));
            continue;
        }
        const std::optional<KeyIdParts> parts = WholeKeyIdParts(fields[0]);
        if (!parts) {
            refuse(QStringLiteral("ID kljuca nije oblika CC-SSSSSSSSSSSS-FF"));
            continue;
        }
        // The identifier rebuilt from its parts, not the field as typed, is what the later checks
        // and the record use.
        const QString keyId = JoinKeyId(*parts);
        if (!IsValidKeyId(keyId) || keyId == QLatin1String("00-000000000000-00")) {
            refuse(QStringLiteral("kontrolni bajt (CRC) ID kljuca nije ispravan"));
            continue;
        }
        const QString groupText = fields[1];
        bool groupOk = true;
        // An empty group means 0, which is why groupOk starts as true. "5a" fails in toInt, while
        // "-1" converts and fails the range test.
        const int group = groupText.isEmpty() ? 0 : groupText.toInt(&groupOk);
        if (!groupOk || group < 0 || group > kMaxKeyGroup) {
            refuse(QStringLiteral("grupa nije broj od 0 do 99"));
            continue;
        }
        const QString owner = OwnerFromCsvText(fields[2]);
        // Trimming serves this test only: the owner is stored with its outer spaces, and they
        // count towards the 30 characters.
        if (owner.trimmed().isEmpty()) {
            refuse(QStringLiteral("nema imena vlasnika"));
            continue;
        }
        if (owner.size() > kMaxOwner) {
            refuse(QStringLiteral("ime vlasnika je duze od 30 znakova"));
            continue;
        }
        if (!OwnerFieldEntry(owner).accepted()) {
            refuse(QStringLiteral("ime vlasnika ima znak koji uredjaj ne moze da upamti"));
            continue;
        }
        if (const auto earlier = lineOfKey.constFind(keyId); earlier != lineOfKey.cend()) {
            refuse(QStringLiteral("isti ID kljuca je vec u redu %1").arg(*earlier));
            continue;
        }
        lineOfKey.insert(keyId, record.line);
        if (target.heldKeyIds.contains(keyId)) {
            refuse(QStringLiteral("kljuc je vec u konfiguraciji"));
            continue;
        }
        // Tested last, so a full list does not hide a line's other faults. With room 1 and three
        // good lines, the first is accepted and the other two are refused.
        if (room <= 0) {
            refuse(QStringLiteral("nema mesta u konfiguraciji (lista je puna)"));
            continue;
        }
        --room;
        check.accepted.push_back(
            {.DeviceConfigID = target.configuration, .KeyID = keyId, .Group = group, .Owner = owner});
    }
    return check;
}

ImportTarget CurrentImportTarget(ConfigStore &store)
{
    ImportTarget target;
    const ConfigurationRecord configuration = store.settingsRows().current();
    target.configuration = configuration.DeviceConfigID.value_or(QString());
    Table &keys = store.cdsConfigKeys();
    const int idField = keys.fieldIndex(u"KeyID");
    keys.forEachViewRow([&](RowView row) { target.heldKeyIds.insert(row[size_t(idField)].toString().toUpper()); });
    // With MaxKeys 600 and 500 keys the room is 512 - 500 = 12. A list already over its capacity,
    // say 35 keys of 30, gives 0 instead of -5.
    target.room = std::max(0, std::min(configuration.MaxKeys.value_or(0), kDeviceSlots) - keys.recordCount());
    return target;
}

void ImportKeyList(ConfigStore &store, KeyUndoList &undoList, const std::vector<KeyRecord> &keys,
                   const QString &fileName)
{
    // Without this return an undo entry with no changes would be pushed.
    if (keys.empty())
        return;
    store.keyRows().append(keys);
    // Each appended row is one insert of the log, logged one after the other.
    const Table::ChangeId last = store.cdsConfigKeys().lastChangeId();
    std::vector<Table::ChangeId> changes;
    // Counts back from the last id: with last 12 and three keys the ids are 10, 11 and 12. This
    // holds only if nothing else changes the key table between the append and reading the last id.
    for (Table::ChangeId id = last - keys.size() + 1; id <= last; ++id)
        changes.push_back(id);
    undoList.push(kUndoCsvImportPrefix, QFileInfo(fileName).fileName(), std::move(changes));
}

QByteArray CurrentKeyListCsv(ConfigStore &store)
{
    return KeyListCsv(store.keyRows().rows());
}

} // namespace pelu
