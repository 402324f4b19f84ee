#pragma once

#include "journalformat.h"
#include "journalreplay.h"
#include "tableobserver.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace pelu {

class ConfigStore;
class Table;

// The changes of a run that the store files do not hold yet, kept in data/.unsaved-changes beside
// them: every change of the working tables (settings, key rows, register) is recorded as it is
// made, the changes of one step of the user-interface loop forming one entry, and a thread of its
// own writes and syncs each entry within moments, so no keystroke waits for the disk. A clean save
// discards the file; after a kill the next start finds it and can make the same changes again on
// the store it was written for.
class RecoveryJournal : public QObject
{
public:
    explicit RecoveryJournal(ConfigStore &store);
    ~RecoveryJournal() override; // what was committed is written before it returns

    QString filePath() const; // <working folder>/data/.unsaved-changes

    // What the file beside the loaded store holds.
    struct Found
    {
        enum class Kind {
            None,        // no file, or one without any change
            Changes,     // complete entries written for this store
            OtherStore,  // written for other store files
            OtherLayout, // written by a program with other tables or another format
            Damaged,     // no complete entry, but bytes after the header
            Unreadable,  // the file cannot be read (reason)
        };
        Kind kind = Kind::None;
        int changes = 0;
        QDateTime since; // the first change, local time
        QString reason;
    };
    Found inspect();

    // Makes the changes of the complete entries again on the working tables, in their order, and
    // rewrites the file with exactly what was made (a damaged tail is dropped). Each entry is made
    // whole or not at all: at one that does not apply to these tables or that the rules refuse, the
    // replay stops with nothing of it made, and the file is set aside whole before the rewrite.
    struct Replay
    {
        int applied = 0;
        int found = 0;
        QString refusal;          // why the entry after the applied ones was refused
        QDateTime refusedTime;    // when its first change was made, local time
        QString keptAs;           // where the whole file went when not every entry applied
        QString failure;          // the reason the rewrite failed, empty when it did not
        bool interrupted = false; // a request to end stopped it: nothing made, the file as it was
    };
    Replay replay(const ReplayRules &rules);

    // Renames the file beside the store to a dated name beside it, and returns that path; empty with
    // the reason in failure when it cannot.
    QString setAside(QString *failure = nullptr);

    // Shows, once, that the file can no longer be written (the window's warning); nothing by default.
    void setWriteFailureShown(std::function<void(const QString &message)> show)
    {
        m_showWriteFailure = std::move(show);
    }
    // From now on every change of the working tables is recorded.
    void startRecording();
    // Ends the entry of the changes made since the last one; the loop calls it after each step.
    void commitEntry();
    // The store files now hold every change: the file is removed, and the next change starts anew.
    void discard();

    // Waits until every committed entry is in the file, where a kill of the program no longer
    // loses it, or until writing failed.
    void waitUntilWritten();
    // The same until it is also synced to the disk, where a power cut no longer loses it.
    void waitUntilSynced();
    // Entries committed, and of those the ones written and synced, since the file was started; for
    // tests and benchmarks.
    int committedEntries() const { return m_committedEntries; }
    int syncedEntries() const;

private:
    class TableRecorder;
    struct Writer;

    // Makes the entries again, up to one that is refused, counting them in result; how many entries
    // the rewrite got.
    int replayEntries(std::span<const QByteArrayView> entries, const ReplayRules &rules, Replay &result);
    // The working tables as the store files hold them; the reason when they cannot be read.
    QString reloadTables();
    void beginOp(quint8 table, quint8 op);
    void endOp();
    // Puts the label of the changes in the open entry before the next one, when it is another one.
    void noteLabel();
    journal::Header freshHeader() const;
    std::unique_ptr<Writer> makeWriter();
    void reportWriteFailure();

    ConfigStore &m_store;
    std::array<Table *, 3> m_tables;
    std::array<std::unique_ptr<TableRecorder>, 3> m_recorders;
    QByteArray m_entry; // the open entry's frame: its head, left to seal, then its payload
    quint32 m_entryOps = 0;
    QString m_entryLabel;            // the label the open entry gives its changes from here on
    QByteArray *m_rewrite = nullptr; // while replaying: where committed entries go
    QTimer m_commitTimer;
    std::unique_ptr<Writer> m_writer;
    bool m_fileStarted = false; // the file has its header (this run's or the replayed one's)
    int m_committedEntries = 0;
    bool m_failureReported = false;
    std::function<void(const QString &)> m_showWriteFailure;
    // The replayed changes could not be written: recording the next ones alone would give a file
    // that no start can apply, so nothing is recorded until a save.
    bool m_disabled = false;
};

} // namespace pelu
