#pragma once

#include "dialogs.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <iosfwd>

namespace pelu::test {

// Records every message and beep and answers questions and file dialogs from queues. A message
// that the test did not take, or a question without a queued answer, fails the test.
class ScriptedDialogs : public Dialogs
{
public:
    struct Message
    {
        Kind kind;
        QString text;
        bool operator==(const Message &other) const = default;
    };

    ScriptedDialogs();           // installs itself
    ~ScriptedDialogs() override; // restores the previous implementation; fails on untaken messages

    void message(Kind kind, const QString &text) override;
    bool confirm(const QString &text) override;
    bool confirmDefaultNo(const QString &text) override;
    void beep() override;
    QString saveFileName(const FileDialogRequest &request) override;
    QString openFileName(const FileDialogRequest &request) override;

    // Answers for the next questions and file dialogs (an empty name is a cancel).
    void answerConfirm(bool yes) { m_confirmAnswers.push_back(yes); }
    void answerFileName(const QString &name) { m_fileAnswers.push_back(name); }

    // What was shown so far, taken out of the record.
    QList<Message> takeMessages();
    QStringList takeQuestions();
    // The questions so far whose default answer is No, taken out of their own record.
    QStringList takeDefaultNoQuestions();
    QList<FileDialogRequest> takeFileRequests();
    int takeBeeps();

    // Fails the test unless exactly these messages came, in this order; then forgets them.
    void expectMessages(const QList<Message> &expected);
    void expectNoMessages() { expectMessages({}); }

private:
    Dialogs *m_previous = nullptr;
    QList<Message> m_messages;
    QStringList m_questions;
    QStringList m_defaultNoQuestions;
    QList<FileDialogRequest> m_fileRequests;
    int m_beeps = 0;
    std::deque<bool> m_confirmAnswers;
    std::deque<QString> m_fileAnswers;
};

const char *kindName(Dialogs::Kind kind);

} // namespace pelu::test

// Readable failures: gtest prints a message as its kind and text.
namespace pelu::test {
void PrintTo(const ScriptedDialogs::Message &message, std::ostream *os);
}
