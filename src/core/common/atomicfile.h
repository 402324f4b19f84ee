#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace pelu {

class TemporaryList;

// Replaces a file's content in one step: the bytes go to a temporary file beside it (named
// "<file name>.saving-" and six letters or digits), which is written whole, synced and closed, then
// renamed over the file; the folder is synced so that the rename lasts. A file that is a link is
// replaced where the link points. The replacement keeps the file's owner, group and mode (also when
// root saves); a new file follows ownerOfNewEntriesIn of its folder. After a failure before the
// rename the old file is unchanged and the temporary is gone. Returns the reason of a failure (the
// system's error text), empty on success. With a list, the temporary is listed in it while it exists.
[[nodiscard]] QString writeFileAtomically(const QString &filePath, const QByteArray &bytes,
                                          TemporaryList *list = nullptr);
// The same for bytes made as they are written, so that a large file needs no copy in memory: bytes
// gives them to its writer a piece at a time, in order. An exception it throws fails the write as
// a failed step would, and goes on to the caller.
using FilePieceWriter = std::function<void(QByteArrayView piece)>;
using FileBytes = std::function<void(const FilePieceWriter &write)>;
[[nodiscard]] QString writeFileAtomically(const QString &filePath, const FileBytes &bytes,
                                          TemporaryList *list = nullptr);

// Replaces several files as one: each file's bytes go to a temporary beside it first, as
// writeFileAtomically writes them, and only when all of them are written are they renamed over
// their files. When a rename fails, the files already replaced get their old content back (a file
// that was not there is removed again), so that either every file holds its new bytes or every one
// its old. Returns the reason of a failure, empty on success.
struct FileReplacement
{
    QString filePath;
    QByteArray bytes;
};
[[nodiscard]] QString replaceFilesTogether(const QList<FileReplacement> &files);

// Syncs the folder that holds the file, so that the file's new, changed or removed name lasts.
// Returns the reason of a failure, empty on success.
[[nodiscard]] QString syncFolderOf(const QString &filePath);

// A file that only grows, by appends (the recovery journal), written through the same steps and
// test seams as writeFileAtomically. Each step returns the reason of a failure, empty on success.
class AppendedFile
{
public:
    AppendedFile() = default;
    ~AppendedFile();
    AppendedFile(const AppendedFile &) = delete;
    AppendedFile &operator=(const AppendedFile &) = delete;

    // With create the file is made, and must not exist yet: private to the user (0600), and given to
    // ownerOfNewEntriesIn of its folder.
    [[nodiscard]] QString open(const QString &path, bool create);
    // Every byte is written, or the reason why not; the next append first cuts off what a failed one
    // left, so that the file holds whole appends only.
    [[nodiscard]] QString append(QByteArrayView bytes);
    // The bytes on the disk; the first sync after a create syncs the folder too.
    [[nodiscard]] QString sync();
    void close();
    bool isOpen() const { return m_descriptor >= 0; }
    // The bytes of the whole appends, and of the file as it was opened.
    qint64 keptSize() const { return m_keptSize; }

private:
    QString m_path;
    int m_descriptor = -1;
    bool m_created = false;
    qint64 m_keptSize = 0;
    bool m_cutBack = false;
};

// The temporaries of writes under way outside the store's own files (exports, reports), listed in a
// file of the store's folder: a kill in the middle of such a write leaves its temporary in a folder
// that the next start cannot guess, and the list names it, and only it. Writing the list is best
// effort: it matters only after a kill, and a write must not fail for it.
class TemporaryList
{
public:
    explicit TemporaryList(QString listFile);
    void add(const QByteArray &temporary);
    void remove(const QByteArray &temporary);
    // At start: removes each listed path that is still a temporary of the writer (a plain file with
    // its name form), then the list.
    void removeLeftovers();

private:
    QList<QByteArray> listed() const;
    void write(const QList<QByteArray> &paths) const;

    QByteArray m_listFile;
};

// Removes the temporaries that writes of this file cut short by a kill left beside it; other files
// are left alone.
void removeInterruptedWrites(const QString &filePath);

// The steps of a write, for tests that make one fail.
enum class WriteStep { Create, Write, Sync, Close, Rename, FolderSync };
// Test seam: called before each step (before each system call that writes bytes); a result other
// than 0 makes the step fail with that error number without being done, and an exception it throws
// leaves the write as any other would. Returns the hook it replaces; an empty hook is none.
using WriteStepHook = std::function<int(WriteStep step)>;
WriteStepHook setWriteStepHook(WriteStepHook hook);

// Test seam: a write made shorter than asked, as the system or a sudden end makes it.
struct WriteShortening
{
    // Each write call of the file's bytes writes at most this many, as write() may; 0 is no limit.
    qsizetype bytesPerCall = 0;
    // The write stops dead before this step, as a kill or a power cut would stop it: the step and
    // the ones after it are not done and nothing is cleaned up (a temporary stays where it is). At
    // WriteStep::Write it stops once bytesBeforeEnd bytes are in the file. The write then reports
    // "cut short".
    std::optional<WriteStep> endBefore;
    qsizetype bytesBeforeEnd = 0;
};
// Returns the shortening it replaces; a default WriteShortening is none.
WriteShortening setWriteShortening(WriteShortening shortening);

} // namespace pelu
