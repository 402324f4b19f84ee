#include "recoveryjournal.h"

#include "atomicfile.h"
#include "commanderror.h"
#include "configstore.h"
#include "journalreplay.h"
#include "longwork.h"
#include "terminationsignals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace pelu {

namespace {

using journal::Op;

// In an entry's frame: the frame head, the time of the entry, then the count of its operations.
constexpr qsizetype kOpCountAt = journal::kFrameHeadSize + 8;

// The store files by their content, as loaded or last saved: a copy of the folder, moved or
// restored elsewhere, is still the store the journal was written for, and a save gives other files.
journal::StoreIdentity storeIdentity(const ConfigStore &store)
{
    journal::StoreIdentity identity;
    const std::array<ContentHash, 2> &hashes = store.fileHashes();
    static_assert(sizeof hashes == sizeof identity);
    std::memcpy(identity.data(), hashes.data(), identity.size());
    return identity;
}

// The tables stand in the order of m_tables, whose positions are the table numbers written into
// the operations. inspect() reports a file whose header holds another value as OtherLayout.
quint32 tablesLayout()
{
    const QList<FieldDef> tables[] = {ConfigStore::settingsFields(), ConfigStore::keyFields(),
                                      ConfigStore::registerFields()};
    return journal::layoutOf(tables);
}

} // namespace

// Records one table's changes into the open entry, and passes each on to the store's own observer of
// the table (the session's changes for the change log).
class RecoveryJournal::TableRecorder : public TableObserver
{
public:
    TableRecorder(RecoveryJournal &journal, quint8 number, const Table &table, TableObserver *next)
        : m_journal(journal), m_number(number), m_table(table), m_next(next)
    {
    }
    TableObserver *next() const { return m_next; }

    void rowsAdded(int firstRowId, std::span<const QVariant> values, bool logged) override
    {
        journal::Writer writer = begin(Op::Add);
        writer.u8(logged ? 1 : 0);
        writer.i32(firstRowId);
        const size_t width = size_t(m_table.fields().size());
        writer.u32(quint32(values.size() / width));
        writeValues(writer, values);
        m_journal.endOp();
        if (m_next)
            m_next->rowsAdded(firstRowId, values, logged);
    }
    void rowEdited(int rowId, std::span<const QVariant> values) override
    {
        journal::Writer writer = begin(Op::Edit);
        writer.i32(rowId);
        writeValues(writer, values);
        m_journal.endOp();
        if (m_next)
            m_next->rowEdited(rowId, values);
    }
    void rowsRemoved(std::span<const int> rowIds) override
    {
        if (rowIds.size() == 1) {
            begin(Op::Remove).i32(rowIds.front());
        } else {
            journal::Writer writer = begin(Op::RemoveRows);
            writer.u32(quint32(rowIds.size()));
            writer.i32s(rowIds);
        }
        m_journal.endOp();
        if (m_next)
            m_next->rowsRemoved(rowIds);
    }
    void changeUndone(quint64 changeId, int rowId) override
    {
        begin(Op::Undo).i64(qint64(changeId));
        m_journal.endOp();
        if (m_next)
            m_next->changeUndone(changeId, rowId);
    }
    void changeLogMerged() override
    {
        begin(Op::Merge);
        m_journal.endOp();
        if (m_next)
            m_next->changeLogMerged();
    }
    void rowsCleared() override
    {
        begin(Op::Clear);
        m_journal.endOp();
        if (m_next)
            m_next->rowsCleared();
    }
    void indexChanged(const QString &fieldNames) override
    {
        begin(Op::Index).text(fieldNames);
        m_journal.endOp();
        if (m_next)
            m_next->indexChanged(fieldNames);
    }

private:
    journal::Writer begin(Op op)
    {
        m_journal.noteLabel();
        m_journal.beginOp(m_number, quint8(op));
        return journal::Writer(m_journal.m_entry);
    }
    void writeValues(journal::Writer &writer, std::span<const QVariant> values)
    {
        const QList<FieldDef> &fields = m_table.fields();
        qsizetype field = 0;
        for (const QVariant &value : values) {
            writer.value(fields[field].type, value);
            field = field + 1 == fields.size() ? 0 : field + 1;
        }
    }

    RecoveryJournal &m_journal;
    quint8 m_number;
    const Table &m_table;
    TableObserver *const m_next;
};

// The thread that appends committed entries to the file and syncs it, and what it shares with the
// user-interface thread.
struct RecoveryJournal::Writer
{
    // failed: told on the thread of the failure of a write or sync, once until one succeeds again.
    Writer(QString path, std::function<void()> failed)
        : path(std::move(path)), failed(std::move(failed)), thread([this] { run(); })
    {
    }
    ~Writer()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
        closeFile();
    }

    // Hands a committed entry to the thread, its frame still to be sealed there (its check costs the
    // user-interface thread nothing); a header, when given, starts a new file, one that must not
    // exist yet. After a failure it is the moment to try again.
    void hand(QByteArray entry, QByteArray header)
    {
        {
            std::lock_guard lock(mutex);
            pending.push_back(std::move(entry));
            ++handed;
            if (!header.isEmpty())
                pendingHeader = std::move(header);
            retry = true;
        }
        wake.notify_all();
    }

    void waitIdle(std::unique_lock<std::mutex> &lock)
    {
        idle.wait(lock, [this] { return triedAll() && (synced == written || !failure.isEmpty()); });
    }

    // Every entry handed was tried: written, or failed since it was handed.
    bool triedAll() const { return !busy && !retry && (pending.empty() || !failure.isEmpty()); }

    // Writes what was handed and syncs it; what a failed write did not put in the file whole is
    // written again (after the file is cut back to its last whole entry) when the next entry comes.
    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || retry; });
            if (!retry && stopping)
                return;
            retry = false;
            std::vector<QByteArray> entries = std::exchange(pending, {});
            const QByteArray header = std::exchange(pendingHeader, {});
            busy = true;
            lock.unlock();
            QByteArray bytes = header;
            for (QByteArray &entry : entries) {
                journal::sealFrame(entry);
                bytes += entry;
            }
            QString error = write(header, bytes);
            lock.lock();
            if (error.isEmpty()) {
                written += int(entries.size());
            } else {
                entries.insert(entries.end(), std::make_move_iterator(pending.begin()),
                               std::make_move_iterator(pending.end()));
                pending = std::move(entries);
                if (!header.isEmpty() && file.keptSize() == 0)
                    pendingHeader = header;
            }
            idle.notify_all();
            if (error.isEmpty() && synced < written) {
                lock.unlock();
                error = file.sync();
                lock.lock();
                if (error.isEmpty())
                    synced = written;
            }
            busy = false;
            const bool newFailure = !error.isEmpty() && failure.isEmpty();
            failure = error;
            idle.notify_all();
            if (newFailure && failed) {
                lock.unlock();
                failed();
                lock.lock();
            }
        }
    }

    // A batch's bytes, the new file's header first when there is one (the file is made then).
    QString write(const QByteArray &header, const QByteArray &bytes)
    {
        if (!file.isOpen()) {
            if (const QString error = file.open(path, !header.isEmpty()); !error.isEmpty())
                return error;
        }
        return file.append(bytes);
    }

    void closeFile() { file.close(); }

    const QString path;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    const std::function<void()> failed;
    std::vector<QByteArray> pending; // entries, in their order
    QByteArray pendingHeader;        // a new file's, written before them
    bool busy = false;
    bool stopping = false;
    bool retry = false; // entries were handed since the last write
    int handed = 0;     // entries given to the thread
    int written = 0;    // of those, in the file (a kill no longer loses them)
    int synced = 0;     // of those, on the disk (a power cut no longer loses them)
    QString failure;
    AppendedFile file; // the thread's, and the user-interface thread's only while the thread is idle
    std::thread thread;
};

RecoveryJournal::RecoveryJournal(ConfigStore &store)
    : m_store(store), m_tables{&store.cdsConfigSettings(), &store.cdsConfigKeys(), &store.cdsKeysDatabase()}
{
    for (quint8 number = 0; number < m_tables.size(); ++number)
        m_recorders[number] = std::make_unique<TableRecorder>(*this, number, *m_tables[number],
                                                              store.sessionChanges().observerOf(*m_tables[number]));
    m_commitTimer.setSingleShot(true);
    m_commitTimer.setInterval(0);
    connect(&m_commitTimer, &QTimer::timeout, this, &RecoveryJournal::commitEntry);
}

RecoveryJournal::~RecoveryJournal()
{
    for (size_t number = 0; number < m_tables.size(); ++number)
        m_tables[number]->setObserver(m_recorders[number]->next());
    commitEntry();
}

QString RecoveryJournal::filePath() const
{
    return m_store.WorkingFolder() + QStringLiteral("/data/.unsaved-changes");
}

// Checks from the outside in: format, layout, store, then entries, so a file with both another
// layout and another store counts as OtherLayout. The tables are not touched.
RecoveryJournal::Found RecoveryJournal::inspect()
{
    removeInterruptedWrites(filePath());
    Found found;
    QFile file(filePath());
    if (!file.exists())
        return found;
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) {
        found.kind = Found::Kind::Unreadable;
        found.reason = QFileInfo(file).isFile() ? file.errorString() : QStringLiteral("not a regular file");
        return found;
    }
    const qint64 size = file.size();
    // An empty file cannot be mapped, so it gets an empty view and is dealt with by the header
    // check below.
    const uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !mapped) {
        found.kind = Found::Kind::Unreadable;
        found.reason = file.errorString();
        return found;
    }
    const QByteArrayView bytes(reinterpret_cast<const char *>(mapped), size);
    journal::Header header;
    switch (journal::checkHeader(bytes, header)) {
    case journal::HeaderCheck::NotAJournal:
        found.kind = size == 0 ? Found::Kind::None : Found::Kind::Damaged;
        if (size == 0)
            file.remove(); // an empty file holds nothing, and the next change starts the file anew
        return found;
    case journal::HeaderCheck::OtherFormat:
        found.kind = Found::Kind::OtherLayout;
        return found;
    case journal::HeaderCheck::Valid:
        break;
    }
    if (header.layout != tablesLayout()) {
        found.kind = Found::Kind::OtherLayout;
        return found;
    }
    if (header.store != storeIdentity(m_store)) {
        found.kind = Found::Kind::OtherStore;
        return found;
    }
    const QByteArrayView entries = bytes.sliced(journal::kHeaderSize);
    const journal::Frames frames = journal::completeFrames(entries);
    // Counts entries, not single operations. A damaged tail behind at least one complete entry
    // still gives Changes; only bytes without a complete entry are Damaged.
    found.changes = int(frames.payloads.size());
    if (found.changes == 0) {
        found.kind = entries.isEmpty() ? Found::Kind::None : Found::Kind::Damaged;
        if (found.kind == Found::Kind::None)
            file.remove(); // a header alone holds nothing, and the next change starts the file anew
        return found;
    }
    found.kind = Found::Kind::Changes;
    found.since = QDateTime::fromMSecsSinceEpoch(journalEntryTime(frames.payloads.front()).value_or(0)).toLocalTime();
    return found;
}

RecoveryJournal::Replay RecoveryJournal::replay(const ReplayRules &rules)
{
    Replay result;
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        result.failure = file.errorString();
        return result;
    }
    const qint64 size = file.size();
    const uchar *mapped = file.map(0, size);
    const QByteArrayView bytes(reinterpret_cast<const char *>(mapped), mapped ? size : 0);
    journal::Header header;
    if (journal::checkHeader(bytes, header) != journal::HeaderCheck::Valid) {
        result.failure = QStringLiteral("not a journal");
        return result;
    }
    const journal::Frames frames = journal::completeFrames(bytes.sliced(journal::kHeaderSize));
    result.found = int(frames.payloads.size());

    // The replayed changes are recorded again, as any change is, into the file's new content.
    QByteArray rewritten = journal::encodeHeader(header);
    m_store.sessionChanges().setDeferred(true);
    m_rewrite = &rewritten;
    for (quint8 number = 0; number < m_tables.size(); ++number) {
        m_tables[number]->setObserver(m_recorders[number].get());
        m_tables[number]->setFiltered(false);
        m_tables[number]->disableControls();
    }
    const std::span<const QByteArrayView> entries(frames.payloads);
    int rewrittenEntries = replayEntries(entries, rules, result);
    // Asked to end: what was made is taken back (the store as loaded is what a save at the end may
    // write), and the file waits, whole, for the next start.
    if (result.interrupted) {
        if (result.applied > 0)
            result.failure = reloadTables();
        result.applied = 0;
    } else if (result.applied < result.found) {
        // The refused entry may have been made in part: the store as loaded takes its place, and the
        // entries before it are made again.
        rewritten = journal::encodeHeader(header);
        if (const QString failure = reloadTables(); !failure.isEmpty()) {
            result.failure = failure;
            result.applied = 0;
            rewrittenEntries = 0;
        } else {
            Replay again;
            rewrittenEntries = replayEntries(entries.first(size_t(result.applied)), rules, again);
            result.applied = again.applied;
        }
    }
    m_rewrite = nullptr;
    m_store.sessionChanges().setDeferred(false);
    for (size_t number = 0; number < m_tables.size(); ++number) {
        m_tables[number]->setObserver(m_recorders[number]->next());
        m_tables[number]->enableControls();
    }
    m_store.cdsConfigSettings().first();
    file.close();

    if (result.interrupted) {
        m_disabled = true;
        return result;
    }
    if (result.applied < result.found)
        result.keptAs = setAside(&result.failure);
    if (result.failure.isEmpty())
        result.failure = writeFileAtomically(filePath(), rewritten);
    m_fileStarted = result.failure.isEmpty();
    m_disabled = !m_fileStarted;
    if (m_fileStarted) {
        m_writer = makeWriter();
        std::lock_guard lock(m_writer->mutex);
        m_writer->handed = m_writer->written = m_writer->synced = rewrittenEntries;
        m_committedEntries = rewrittenEntries;
    }
    return result;
}

int RecoveryJournal::replayEntries(std::span<const QByteArrayView> entries, const ReplayRules &rules, Replay &result)
{
    int rewrittenEntries = 0;
    LongWork work(QStringLiteral("Vracanje nesacuvanih izmena..."));
    for (QByteArrayView payload : entries) {
        if (TerminationSignals::arrived()) {
            result.interrupted = true;
            break;
        }
        work.step(result.applied, qint64(entries.size()));
        const std::optional<qint64> entryTime = journalEntryTime(payload);
        // The changes made again keep the moment they were first made, in the journal and the change log.
        m_store.sessionChanges().setChangeMoment(entryTime);
        const QString refusal = applyJournalEntry(payload, m_tables, rules, m_store.sessionChanges());
        const qsizetype before = m_rewrite->size();
        commitEntry();
        rewrittenEntries += m_rewrite->size() > before ? 1 : 0;
        if (!refusal.isEmpty()) {
            result.refusal = refusal;
            result.refusedTime = QDateTime::fromMSecsSinceEpoch(entryTime.value_or(0)).toLocalTime();
            break;
        }
        ++result.applied;
    }
    m_store.sessionChanges().setChangeMoment(std::nullopt);
    return rewrittenEntries;
}

QString RecoveryJournal::reloadTables()
{
    ConfigStore loaded;
    try {
        loaded.LoadStore(ConfigStore::Access::ReadOnly, m_store.WorkingFolder());
    } catch (const CommandError &error) {
        return error.message();
    }
    if (loaded.fileHashes() != m_store.fileHashes())
        return QStringLiteral("the store files changed since they were loaded");
    Table *const loadedTables[] = {&loaded.cdsConfigSettings(), &loaded.cdsConfigKeys(), &loaded.cdsKeysDatabase()};
    for (size_t number = 0; number < m_tables.size(); ++number) {
        m_tables[number]->setObserver(nullptr);
        m_tables[number]->swapContents(*loadedTables[number]);
        m_tables[number]->setObserver(m_recorders[number].get());
        m_tables[number]->setFiltered(false);
    }
    m_store.sessionChanges().clear();
    return {};
}

QString RecoveryJournal::setAside(QString *failure)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = filePath() + QLatin1Char('-') + stamp;
    for (int number = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++number)
        target = filePath() + QLatin1Char('-') + stamp + QLatin1Char('-') + QString::number(number);
    if (::rename(QFile::encodeName(filePath()).constData(), QFile::encodeName(target).constData()) != 0) {
        if (failure)
            *failure = qt_error_string(errno);
        return {};
    }
    (void)syncFolderOf(target); // the file is aside already; a folder that cannot be synced keeps it there
    return target;
}

void RecoveryJournal::startRecording()
{
    for (quint8 number = 0; number < m_tables.size(); ++number)
        m_tables[number]->setObserver(m_recorders[number].get());
}

void RecoveryJournal::beginOp(quint8 table, quint8 op)
{
    if (m_entryOps == 0)
        m_entry = QByteArray(journal::kFrameHeadSize, '\0');
    journal::Writer writer(m_entry);
    if (m_entryOps == 0) {
        writer.i64(m_store.sessionChanges().changeMoment());
        writer.u32(0); // the count of operations, set at the commit
        if (!m_rewrite && !m_commitTimer.isActive())
            m_commitTimer.start();
    }
    writer.u8(op);
    writer.u8(table);
}

void RecoveryJournal::endOp()
{
    ++m_entryOps;
}

void RecoveryJournal::noteLabel()
{
    const QString &label = m_store.sessionChanges().label();
    if (label == m_entryLabel)
        return;
    m_entryLabel = label;
    beginOp(0, quint8(Op::Label));
    journal::Writer(m_entry).text(label);
    endOp();
}

void RecoveryJournal::commitEntry()
{
    m_commitTimer.stop();
    if (m_entryOps == 0)
        return;
    qToLittleEndian(m_entryOps, m_entry.data() + kOpCountAt);
    QByteArray framed = std::exchange(m_entry, {});
    m_entryOps = 0;
    m_entryLabel.clear();
    if (m_disabled)
        return;
    if (m_rewrite) {
        journal::sealFrame(framed);
        m_rewrite->append(framed);
        return;
    }
    ++m_committedEntries;
    QByteArray header;
    if (!m_fileStarted) {
        header = journal::encodeHeader(freshHeader());
        m_fileStarted = true;
    }
    if (!m_writer)
        m_writer = makeWriter();
    m_writer->hand(std::move(framed), std::move(header));
    reportWriteFailure();
}

journal::Header RecoveryJournal::freshHeader() const
{
    journal::Header header;
    header.store = storeIdentity(m_store);
    header.layout = tablesLayout();
    header.createdMsecs = QDateTime::currentMSecsSinceEpoch();
    return header;
}

std::unique_ptr<RecoveryJournal::Writer> RecoveryJournal::makeWriter()
{
    // Told at once, on this object's thread, of a write that failed.
    return std::make_unique<Writer>(filePath(), [this] {
        QMetaObject::invokeMethod(
            this, [this] { reportWriteFailure(); }, Qt::QueuedConnection);
    });
}

void RecoveryJournal::reportWriteFailure()
{
    QString failure;
    {
        std::lock_guard lock(m_writer->mutex);
        failure = m_writer->failure;
    }
    if (failure.isEmpty() || m_failureReported)
        return;
    m_failureReported = true;
    if (m_showWriteFailure)
        m_showWriteFailure(QStringLiteral("Izmene ne mogu da se zapisu u datoteku %1: %2.\rDok zapis ne uspe, "
                                          "izmene nisu zasticene od pada programa; program pokusava ponovo pri "
                                          "svakoj izmeni i cuva ih pri zatvaranju.")
                               .arg(QDir::toNativeSeparators(filePath()), failure));
}

void RecoveryJournal::discard()
{
    m_commitTimer.stop();
    m_entry.clear();
    m_entryOps = 0;
    m_entryLabel.clear();
    if (m_writer) {
        std::unique_lock lock(m_writer->mutex);
        m_writer->pending.clear();
        m_writer->pendingHeader.clear();
        m_writer->retry = false;
        m_writer->waitIdle(lock);
        m_writer->closeFile();
        m_writer->handed = m_writer->written = m_writer->synced = 0;
        m_writer->failure.clear();
    }
    if (m_fileStarted && QFile::remove(filePath()))
        (void)syncFolderOf(filePath()); // the file is gone already; at worst a power cut brings it back
    m_fileStarted = false;
    m_committedEntries = 0;
    m_failureReported = false;
    m_disabled = false;
}

void RecoveryJournal::waitUntilWritten()
{
    commitEntry();
    if (!m_writer)
        return;
    std::unique_lock lock(m_writer->mutex);
    m_writer->idle.wait(lock, [this] { return m_writer->written == m_writer->handed || m_writer->triedAll(); });
}

void RecoveryJournal::waitUntilSynced()
{
    commitEntry();
    if (!m_writer)
        return;
    std::unique_lock lock(m_writer->mutex);
    // The thread stays busy until its sync is over, so being idle without a failure means that the
    // handed entries are on the disk.
    m_writer->waitIdle(lock);
}

int RecoveryJournal::syncedEntries() const
{
    if (!m_writer)
        return 0;
    std::lock_guard lock(m_writer->mutex);
    return m_writer->synced;
}

} // namespace pelu
