/*
 * Lets a command treat a named file and "-" alike by handing it a path on disk in both cases. For
 * "-" that path lies in a temporary folder: forReading fills it from the input before the command
 * reads it, and sendWritten copies it out after the command has written. The folder belongs to the
 * object, which must therefore outlive the use of path().
 */
#include "fileargument.h"

#include "atomicfile.h"
#include "cliresult.h"
#include "commanderror.h"

#include <QFile>
#include <QFileInfo>

namespace pelu {

namespace {

const QLatin1StringView kStream("-");

} // namespace

FileArgument::FileArgument(const QString &argument, const QString &fileName) : m_path(argument)
{
    if (argument != kStream)
        return;
    m_folder = std::make_unique<QTemporaryDir>();
    if (!m_folder->isValid())
        throw CommandError(QStringLiteral("Privremeni folder nije napravljen: %1").arg(m_folder->errorString()));
    m_path = m_folder->filePath(fileName);
}

FileArgument FileArgument::forReading(const QString &argument, QIODevice &in, const QString &fileName, qint64 maxBytes)
{
    FileArgument file(argument, fileName);
    if (!file.isStream())
        return file;
    QByteArray bytes;
    for (;;) {
        // Asks for up to one byte beyond the limit, so that too much input shows without reading
        // it all: with maxBytes 10, eleven bytes are taken, then the next read asks for 0 and ends
        // the loop.
        const QByteArray chunk = in.read(qMin<qint64>(1 << 20, maxBytes + 1 - bytes.size()));
        if (chunk.isEmpty() || bytes.size() > maxBytes)
            break;
        bytes += chunk;
    }
    if (bytes.size() > maxBytes)
        throw CommandError(QStringLiteral("Standardni ulaz je veci od %1 MB").arg(maxBytes / (1024 * 1024)));
    QFile copy(file.m_path);
    // The flush brings out a failure such as a full disk here, before a command reads a cut copy.
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.flush())
        throw CommandError(QStringLiteral("Standardni ulaz nije sacuvan: %1").arg(copy.errorString()));
    return file;
}

FileArgument FileArgument::forWriting(const QString &argument, const QString &fileName)
{
    return FileArgument(argument, fileName);
}

void FileArgument::sendWritten(QIODevice &out) const
{
    if (!isStream())
        return;
    QFile written(m_path);
    if (!written.open(QIODevice::ReadOnly))
        throw CommandError(QStringLiteral("Datoteka nije upisana: %1").arg(written.errorString()));
    CliResult::send(out, written.readAll());
}

void WriteNamedFile(const QString &path, const QByteArray &bytes, QIODevice &out, TemporaryList *temporaries)
{
    if (path == kStream) {
        CliResult::send(out, bytes);
        return;
    }
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw CommandError(QStringLiteral("Nije obicna datoteka: %1").arg(path));
    if (const QString failure = writeFileAtomically(path, bytes, temporaries); !failure.isEmpty())
        throw CommandError(QStringLiteral("Datoteka nije upisana: %1\r%2").arg(path, failure));
}

} // namespace pelu
