#pragma once

#include "dialogs.h"

#include <QString>
#include <QStringList>

namespace pelu {
class MainWindow;
}

namespace pelu::test {

// An editing session that goes the same way in every process: step k makes one change of the kind
// k picks, with the store commands a window would call, on a configuration, a key and a register
// row that a generator seeded by the session and the step chooses. A step whose command refuses
// (a paste into a configuration that holds the key) changes nothing.
class ScriptedSession
{
public:
    ScriptedSession(MainWindow &window, quint32 seed, QString importFile);
    void step(int number);
    static constexpr int kKinds = 15;

private:
    void makeStep(int number);

    MainWindow &m_window;
    quint32 m_seed;
    QString m_importFile;
};

// Writes the configuration file the session's imports take: two configurations with keys.
void writeSessionImportFile(const QString &path);

// Dialogs for a session without a user: each question gets the given answer, the open dialog gives
// the import file, and every message is noted (and printed when printing is asked for).
class SessionDialogs : public Dialogs
{
public:
    SessionDialogs(bool answer, QString importFile, bool printing);
    void message(Kind kind, const QString &text) override;
    bool confirm(const QString &text) override;
    void beep() override {}
    QString saveFileName(const FileDialogRequest &) override { return {}; }
    QString openFileName(const FileDialogRequest &) override { return m_importFile; }

    // The questions so far; the first one is the journal's at start, when there is one.
    const QStringList &questions() const { return m_questions; }

private:
    bool m_answer;
    QString m_importFile;
    bool m_printing;
    QStringList m_questions;
};

} // namespace pelu::test
