#include "backuprecord.h"

#include <QFile>
#include <QList>
#include <algorithm>

namespace pelu {

namespace {

const QString kRecordName = QStringLiteral(".hashes");
// A record holds two lines of under a hundred characters; anything longer is no record of ours.
constexpr qint64 kRecordMaxSize = 4096;

QString recordPath(const QString &folder)
{
    return folder + u'/' + kRecordName;
}

// "<name> <hash in hex> <device> <inode> <size> <modified ns>"
QByteArray recordLine(const QString &fileName, const KnownFileContent &file)
{
    const FileIdentity &identity = file.identity;
    return QFile::encodeName(fileName) + ' ' + QByteArray(file.hash.data(), file.hash.size()).toHex() + ' ' +
           QByteArray::number(quint64(identity.device)) + ' ' + QByteArray::number(quint64(identity.inode)) + ' ' +
           QByteArray::number(identity.size) + ' ' + QByteArray::number(identity.modifiedNs) + '\n';
}

std::optional<KnownFileContent> parsedLine(const QList<QByteArray> &fields)
{
    if (fields.size() != 6 || fields[1].size() != 2 * qsizetype(sizeof(ContentHash)))
        return std::nullopt;
    KnownFileContent file;
    const QByteArray hash = QByteArray::fromHex(fields[1]);
    if (hash.size() != qsizetype(file.hash.size()) || hash.toHex() != fields[1].toLower())
        return std::nullopt;
    std::copy(hash.begin(), hash.end(), file.hash.begin());
    bool ok[4] = {};
    file.identity.device = dev_t(fields[2].toULongLong(&ok[0]));
    file.identity.inode = ino_t(fields[3].toULongLong(&ok[1]));
    file.identity.size = fields[4].toLongLong(&ok[2]);
    file.identity.modifiedNs = fields[5].toLongLong(&ok[3]);
    if (std::find(std::begin(ok), std::end(ok), false) != std::end(ok))
        return std::nullopt;
    return file;
}

} // namespace

void WriteBackupRecord(const QString &folder, const QList<std::pair<QString, KnownFileContent>> &files)
{
    if (files.isEmpty())
        return;
    QByteArray text;
    for (const auto &[name, file] : files)
        text += recordLine(name, file);
    // Not synced: a record lost to a power cut only makes the next save keep a backup more, and a
    // line cut short is no line of a record.
    QFile record(recordPath(folder));
    if (record.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        record.write(text);
}

std::optional<ContentHash> RecordedHash(const QString &folder, const QString &fileName)
{
    // Only a plain file: a pipe put in its place would keep the read waiting.
    QFile record(recordPath(folder));
    if (!identityOf(record.fileName()) || !record.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = record.read(kRecordMaxSize);
    const QByteArray name = QFile::encodeName(fileName);
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.front() != name)
            continue;
        const std::optional<KnownFileContent> noted = parsedLine(fields);
        if (noted && identityOf(folder + u'/' + fileName) == noted->identity)
            return noted->hash;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace pelu
