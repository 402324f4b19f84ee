#pragma once

#include <QIODevice>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace pelu {

class TemporaryList;

// A file that a command names, where "-" stands for standard input or output: the command then
// reads a temporary copy of standard input, or writes a temporary file that goes to standard output
// once the command is done with it. Throws CommandError when that cannot be done.
class FileArgument
{
public:
    // The file to read; for "-", standard input's bytes (at most maxBytes) in a temporary file
    // named fileName.
    static FileArgument forReading(const QString &argument, QIODevice &in, const QString &fileName, qint64 maxBytes);
    // The file to write; for "-", a temporary file named fileName.
    static FileArgument forWriting(const QString &argument, const QString &fileName);

    bool isStream() const { return m_folder != nullptr; }
    const QString &path() const { return m_path; }
    // After the command wrote the file: for "-", its bytes on out.
    void sendWritten(QIODevice &out) const;

private:
    FileArgument(const QString &argument, const QString &fileName);

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_path;
};

// Writes bytes as the file a command names (atomically; not over a folder or another special file),
// its temporary in the list while it exists when one is given, or on out for "-". Throws
// CommandError when that fails.
void WriteNamedFile(const QString &path, const QByteArray &bytes, QIODevice &out, TemporaryList *temporaries = nullptr);

} // namespace pelu
