#include "atomicfile.h"

#include "fileownership.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pelu {

namespace {

const QLatin1StringView TemporaryMark(".saving-");
constexpr QLatin1StringView TemporaryLetters("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
constexpr int TemporaryLetterCount = 6;

WriteStepHook &writeStepHook()
{
    static WriteStepHook hook;
    return hook;
}

WriteShortening &writeShortening()
{
    static WriteShortening shortening;
    return shortening;
}

// A write that a test's shortening stopped dead; while it unwinds, nothing is cleaned up.
struct EndedDead
{
};
bool endingDead = false;

void endDeadBefore(WriteStep step)
{
    if (writeShortening().endBefore == step) {
        endingDead = true;
        throw EndedDead{};
    }
}

// A step of a write that failed, with the system's error number.
struct StepFailure
{
    int error;
};

int errorUnless(bool succeeded)
{
    return succeeded ? 0 : errno;
}

// The outcome of a step's system call, 0 or an error number; a test's hook may take the call's place.
template <typename Call> int outcome(WriteStep step, Call &&call)
{
    if (step != WriteStep::Write)
        endDeadBefore(step);
    if (const WriteStepHook &hook = writeStepHook()) {
        if (const int injected = hook(step))
            return injected;
    }
    return call();
}

template <typename Call> void perform(WriteStep step, Call &&call)
{
    if (const int error = outcome(step, std::forward<Call>(call)))
        throw StepFailure{error};
}

// A file system that cannot sync a kind of file says EINVAL: there is nothing more to be done there.
template <typename Call> void performSync(WriteStep step, Call &&call)
{
    const int error = outcome(step, std::forward<Call>(call));
    if (error != 0 && error != EINVAL)
        throw StepFailure{error};
}

// Only root can give a file to another user, and a user can give it only to a group of their own:
// what the system refuses (also root on a share that maps it to nobody) leaves the file as made,
// since failing the save for it would keep the user's data from the disk.
int giveTo(int descriptor, const FileOwner &owner)
{
    struct stat made;
    if (::fstat(descriptor, &made) != 0)
        return errno;
    if (made.st_uid == owner.user && made.st_gid == owner.group)
        return 0;
    if (::fchown(descriptor, owner.user, owner.group) == 0)
        return 0;
    if (errno != EPERM)
        return errno;
    if (made.st_gid != owner.group && ::fchown(descriptor, uid_t(-1), owner.group) != 0 && errno != EPERM)
        return errno;
    return 0;
}

// Where the bytes go: a link is followed to the file it names.
QString replacedPath(const QString &filePath)
{
    const QString canonical = QFileInfo(filePath).canonicalFilePath();
    return canonical.isEmpty() ? filePath : canonical;
}

bool isTemporaryName(const QString &name, const QString &prefix)
{
    if (name.size() != prefix.size() + TemporaryLetterCount || !name.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i) {
        if (!TemporaryLetters.contains(name.at(i)))
            return false;
    }
    return true;
}

QByteArray temporaryName(const QString &target)
{
    QString name = target + TemporaryMark;
    for (int i = 0; i < TemporaryLetterCount; ++i)
        name += TemporaryLetters.at(QRandomGenerator::global()->bounded(int(TemporaryLetters.size())));
    return QFile::encodeName(name);
}

// Every byte is written; a short write goes on with the rest, which reports why it stopped. before:
// the bytes of the same write already in the file, which a test's dead end counts with.
void writeWhole(int descriptor, QByteArrayView bytes, qsizetype before = 0)
{
    const WriteShortening &shortening = writeShortening();
    const bool endsInside = shortening.endBefore == WriteStep::Write;
    qsizetype written = 0;
    while (written < bytes.size()) {
        qsizetype asked = bytes.size() - written;
        if (shortening.bytesPerCall > 0)
            asked = std::min(asked, shortening.bytesPerCall);
        if (endsInside) {
            if (before + written >= shortening.bytesBeforeEnd)
                endDeadBefore(WriteStep::Write);
            asked = std::min(asked, shortening.bytesBeforeEnd - before - written);
        }
        ssize_t count = 0;
        const int error = outcome(WriteStep::Write, [&] {
            count = ::write(descriptor, bytes.data() + written, size_t(asked));
            return errorUnless(count >= 0);
        });
        if (error == EINTR)
            continue;
        if (error != 0)
            throw StepFailure{error};
        if (count == 0)
            throw StepFailure{ENOSPC};
        written += count;
    }
}

// A test's dead end inside the write, when the write had fewer bytes: it stops at the write's end.
void endDeadAtWriteEnd()
{
    if (writeShortening().endBefore == WriteStep::Write)
        endDeadBefore(WriteStep::Write);
}

// Runs the steps, giving the reason of the first that fails (a test's dead end: "cut short").
template <typename Steps> QString reasonOfFailure(Steps &&steps)
{
    try {
        steps();
    } catch (const StepFailure &failure) {
        return qt_error_string(failure.error);
    } catch (const EndedDead &) {
        endingDead = false;
        return QStringLiteral("cut short");
    }
    return {};
}

// The temporary file a write goes to, beside the file it replaces; removed again unless it took
// that file's place.
class TemporaryFile
{
public:
    explicit TemporaryFile(TemporaryList *list) : m_list(list) {}

    void create(const QByteArray &target)
    {
        struct stat existing = {};
        const bool exists = ::stat(target.constData(), &existing) == 0;
        // A file that may not be written is not replaced, although its folder would allow it.
        if (exists && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
            throw StepFailure{errno};
        perform(WriteStep::Create, [&] {
            int error = EEXIST;
            for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
                const QByteArray path = temporaryName(QFile::decodeName(target));
                // Listed before it exists, so that a kill at any moment after leaves it listed.
                if (m_list)
                    m_list->add(path);
                m_descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                      exists ? 0600 : newFileMode(QFileInfo(QFile::decodeName(target)).path()));
                error = errorUnless(m_descriptor >= 0);
                if (error == 0)
                    m_path = path;
                else if (m_list)
                    m_list->remove(path);
            }
            if (error != 0)
                return error;
            // The new file takes the old one's place with its owner, group and permissions; a new
            // file that root makes in a folder of another user belongs to that user.
            if (exists)
                error = giveTo(m_descriptor, FileOwner{existing.st_uid, existing.st_gid});
            else if (const std::optional<FileOwner> owner =
                         ownerOfNewEntriesIn(QFileInfo(QFile::decodeName(target)).path()))
                error = giveTo(m_descriptor, *owner);
            if (error == 0 && exists)
                error = errorUnless(::fchmod(m_descriptor, existing.st_mode & 07777) == 0);
            return error;
        });
    }

    ~TemporaryFile()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        if (!m_renamed && !m_path.isEmpty() && !endingDead)
            ::unlink(m_path.constData());
        if (m_list && !m_path.isEmpty() && !endingDead)
            m_list->remove(m_path);
    }

    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    // The target's bytes under a temporary name, as a second link to its file; false where the file
    // system has no links. The name goes again with the object unless it was renamed over the target.
    bool linkTo(const QByteArray &target)
    {
        int error = EEXIST;
        for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
            const QByteArray path = temporaryName(QFile::decodeName(target));
            error = errorUnless(::link(target.constData(), path.constData()) == 0);
            if (error == 0)
                m_path = path;
        }
        if (error == EPERM || error == EXDEV || error == EMLINK || error == ENOTSUP || error == EOPNOTSUPP)
            return false;
        if (error != 0)
            throw StepFailure{error};
        return true;
    }

    void write(QByteArrayView piece)
    {
        writeWhole(m_descriptor, piece, m_written);
        m_written += piece.size();
    }

    void sync()
    {
        performSync(WriteStep::Sync, [&] { return errorUnless(::fsync(m_descriptor) == 0); });
    }

    // Some file systems report a failed write only here.
    void close()
    {
        perform(WriteStep::Close, [&] { return errorUnless(::close(std::exchange(m_descriptor, -1)) == 0); });
    }

    void renameOver(const QByteArray &target)
    {
        perform(WriteStep::Rename,
                [&] { return errorUnless(std::rename(m_path.constData(), target.constData()) == 0); });
        m_renamed = true;
    }

private:
    TemporaryList *m_list;
    QByteArray m_path;
    int m_descriptor = -1;
    qsizetype m_written = 0;
    bool m_renamed = false;
};

// The rename lasts only when the folder that holds the entry is synced too.
void syncFolder(const QString &folderPath)
{
    performSync(WriteStep::FolderSync, [&] {
        const int folder = ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return errno;
        const int error = errorUnless(::fsync(folder) == 0);
        ::close(folder);
        return error;
    });
}

// The bytes in a new temporary beside the target, whole, synced and closed.
void writeTemporary(TemporaryFile &temporary, const QByteArray &target, const FileBytes &bytes)
{
    temporary.create(target);
    bytes([&](QByteArrayView piece) { temporary.write(piece); });
    endDeadAtWriteEnd();
    temporary.sync();
    temporary.close();
}

// Bytes already whole in memory, given as one piece.
FileBytes asOnePiece(const QByteArray &bytes)
{
    return [&bytes](const FilePieceWriter &write) { write(bytes); };
}

// The file at the target as it is, under a temporary name (a second link, or a copy where the file
// system has no links), so that it can be put back; nothing when there is no file.
std::unique_ptr<TemporaryFile> keptAside(const QByteArray &target)
{
    if (::access(target.constData(), F_OK) != 0) {
        if (errno == ENOENT)
            return nullptr;
        throw StepFailure{errno};
    }
    auto aside = std::make_unique<TemporaryFile>(nullptr);
    if (aside->linkTo(target))
        return aside;
    QFile file(QFile::decodeName(target));
    if (!file.open(QIODevice::ReadOnly))
        throw StepFailure{errno != 0 ? errno : EIO};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw StepFailure{errno != 0 ? errno : EIO};
    writeTemporary(*aside, target, asOnePiece(bytes));
    return aside;
}

} // namespace

QString writeFileAtomically(const QString &filePath, const QByteArray &bytes, TemporaryList *list)
{
    return writeFileAtomically(filePath, asOnePiece(bytes), list);
}

QString writeFileAtomically(const QString &filePath, const FileBytes &bytes, TemporaryList *list)
{
    const QString target = replacedPath(filePath);
    const QByteArray encodedTarget = QFile::encodeName(target);
    return reasonOfFailure([&] {
        {
            TemporaryFile temporary(list);
            writeTemporary(temporary, encodedTarget, bytes);
            temporary.renameOver(encodedTarget);
        }
        syncFolder(QFileInfo(target).absolutePath());
    });
}

QString replaceFilesTogether(const QList<FileReplacement> &files)
{
    std::vector<QByteArray> targets;
    for (const FileReplacement &file : files)
        targets.push_back(QFile::encodeName(replacedPath(file.filePath)));
    const auto syncFolders = [&] {
        QSet<QString> folders;
        for (const QByteArray &target : targets)
            folders.insert(QFileInfo(QFile::decodeName(target)).absolutePath());
        for (const QString &folder : folders)
            syncFolder(folder);
    };
    QString putBackFailure;
    QString failure = reasonOfFailure([&] {
        std::vector<std::unique_ptr<TemporaryFile>> written;
        for (qsizetype index = 0; index < files.size(); ++index) {
            written.push_back(std::make_unique<TemporaryFile>(nullptr));
            writeTemporary(*written.back(), targets[size_t(index)], asOnePiece(files[index].bytes));
        }
        // The old files stay under a second name until every new one is in place; the last needs
        // none, as nothing can fail after its rename.
        std::vector<std::unique_ptr<TemporaryFile>> old(targets.size());
        for (size_t index = 0; index + 1 < targets.size(); ++index)
            old[index] = keptAside(targets[index]);
        size_t replaced = 0;
        try {
            for (; replaced < targets.size(); ++replaced)
                written[replaced]->renameOver(targets[replaced]);
        } catch (const StepFailure &) {
            putBackFailure = reasonOfFailure([&] {
                for (size_t index = 0; index < replaced; ++index) {
                    if (old[index])
                        old[index]->renameOver(targets[index]);
                    else if (::unlink(targets[index].constData()) != 0)
                        throw StepFailure{errno};
                }
                syncFolders();
            });
            throw;
        }
        syncFolders();
    });
    if (!putBackFailure.isEmpty())
        failure += QStringLiteral("; the files replaced before could not be put back: ") + putBackFailure;
    return failure;
}

QString syncFolderOf(const QString &filePath)
{
    return reasonOfFailure([&] { syncFolder(QFileInfo(filePath).absolutePath()); });
}

AppendedFile::~AppendedFile()
{
    close();
}

QString AppendedFile::open(const QString &path, bool create)
{
    close();
    m_path = path;
    m_created = create;
    return reasonOfFailure([&] {
        perform(WriteStep::Create, [&] {
            const QByteArray name = QFile::encodeName(path);
            m_descriptor =
                ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0), 0600);
            if (m_descriptor < 0)
                return errno;
            struct stat status = {};
            if (::fstat(m_descriptor, &status) != 0)
                return errno;
            m_keptSize = status.st_size;
            m_cutBack = false;
            const std::optional<FileOwner> owner = create ? ownerOfNewEntriesIn(QFileInfo(path).path()) : std::nullopt;
            return owner ? giveTo(m_descriptor, *owner) : 0;
        });
    });
}

QString AppendedFile::append(QByteArrayView bytes)
{
    const QString failure = reasonOfFailure([&] {
        if (m_cutBack)
            perform(WriteStep::Write, [&] { return errorUnless(::ftruncate(m_descriptor, m_keptSize) == 0); });
        m_cutBack = false;
        writeWhole(m_descriptor, bytes);
        endDeadAtWriteEnd();
    });
    if (failure.isEmpty())
        m_keptSize += bytes.size();
    else
        m_cutBack = true;
    return failure;
}

QString AppendedFile::sync()
{
    return reasonOfFailure([&] {
        performSync(WriteStep::Sync, [&] { return errorUnless(::fdatasync(m_descriptor) == 0); });
        if (std::exchange(m_created, false))
            syncFolder(QFileInfo(m_path).absolutePath());
    });
}

void AppendedFile::close()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

void removeInterruptedWrites(const QString &filePath)
{
    const QFileInfo target(replacedPath(filePath));
    const QString prefix = target.fileName() + TemporaryMark;
    for (const QFileInfo &entry : target.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden)) {
        if (entry.isFile() && !entry.isSymLink() && isTemporaryName(entry.fileName(), prefix))
            QFile::remove(entry.filePath());
    }
}

TemporaryList::TemporaryList(QString listFile) : m_listFile(QFile::encodeName(listFile)) {}

QList<QByteArray> TemporaryList::listed() const
{
    QFile file(QFile::decodeName(m_listFile));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only whole lines: a kill while a line was added leaves part of one, which names nothing.
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeLast();
    QList<QByteArray> paths;
    for (const QByteArray &line : lines)
        paths << QByteArray::fromPercentEncoding(line);
    return paths;
}

void TemporaryList::write(const QList<QByteArray> &paths) const
{
    if (paths.isEmpty()) {
        ::unlink(m_listFile.constData());
        return;
    }
    QByteArray text;
    for (const QByteArray &path : paths)
        text += path.toPercentEncoding("/") + '\n';
    const bool existed = ::access(m_listFile.constData(), F_OK) == 0;
    const int file = ::open(m_listFile.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                            newFileMode(QFileInfo(QFile::decodeName(m_listFile)).path()));
    if (file < 0)
        return;
    if (!existed) {
        if (const std::optional<FileOwner> owner = ownerOfNewEntriesIn(QFileInfo(QFile::decodeName(m_listFile)).path()))
            giveTo(file, *owner);
    }
    [[maybe_unused]] const ssize_t written = ::write(file, text.constData(), size_t(text.size()));
    ::fsync(file);
    ::close(file);
}

void TemporaryList::add(const QByteArray &temporary)
{
    write(listed() << temporary);
}

void TemporaryList::remove(const QByteArray &temporary)
{
    QList<QByteArray> paths = listed();
    if (paths.removeOne(temporary))
        write(paths);
}

void TemporaryList::removeLeftovers()
{
    for (const QByteArray &path : listed()) {
        // Only what is still a temporary of ours: a plain file (no link), named as the writer names them.
        const QFileInfo entry(QFile::decodeName(path));
        const qsizetype mark = entry.fileName().lastIndexOf(TemporaryMark);
        struct stat status;
        if (mark > 0 && ::lstat(path.constData(), &status) == 0 && S_ISREG(status.st_mode) &&
            isTemporaryName(entry.fileName(), entry.fileName().left(mark) + TemporaryMark))
            ::unlink(path.constData());
    }
    write({});
}

WriteShortening setWriteShortening(WriteShortening shortening)
{
    return std::exchange(writeShortening(), shortening);
}

WriteStepHook setWriteStepHook(WriteStepHook hook)
{
    return std::exchange(writeStepHook(), std::move(hook));
}

} // namespace pelu
