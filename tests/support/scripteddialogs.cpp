/*
 * Stands in for the real dialogs while the object lives: each call is recorded, and calls that
 * need a reply take the front of a queue filled beforehand. The take methods hand over a record
 * and empty it. What is still recorded as a message or question, or still queued as an answer,
 * becomes a test failure in the destructor; leftover beeps and file requests do not.
 */
#include "scripteddialogs.h"

#include <gtest/gtest.h>
#include <ostream>

namespace pelu::test {

const char *kindName(Dialogs::Kind kind)
{
    switch (kind) {
    case Dialogs::Kind::Error:
        return "error";
    case Dialogs::Kind::Warning:
        return "warning";
    case Dialogs::Kind::Information:
        return "information";
    case Dialogs::Kind::Plain:
        return "plain";
    }
    return "?";
}

ScriptedDialogs::ScriptedDialogs() : m_previous(installDialogs(this)) {}

// Hands back the dialogs found at construction, so nested objects must end in the reverse order of
// their creation.
ScriptedDialogs::~ScriptedDialogs()
{
    installDialogs(m_previous);
    for (const Message &m : m_messages)
        ADD_FAILURE() << "message not expected by the test: " << kindName(m.kind) << " \"" << m.text.toStdString()
                      << "\"";
    for (const QString &q : m_questions)
        ADD_FAILURE() << "question not expected by the test: \"" << q.toStdString() << "\"";
    if (!m_confirmAnswers.empty())
        ADD_FAILURE() << m_confirmAnswers.size() << " queued answer(s) to questions were never asked";
    if (!m_fileAnswers.empty())
        ADD_FAILURE() << m_fileAnswers.size() << " queued file name(s) were never asked for";
}

void ScriptedDialogs::message(Kind kind, const QString &text)
{
    m_messages.append({kind, text});
}

// The question is recorded even when it is answered, so the test must also take it. With no answer
// queued the test fails and the caller hears No.
bool ScriptedDialogs::confirm(const QString &text)
{
    m_questions.append(text);
    if (m_confirmAnswers.empty()) {
        ADD_FAILURE() << "question without a scripted answer: \"" << text.toStdString() << "\"";
        return false;
    }
    const bool yes = m_confirmAnswers.front();
    m_confirmAnswers.pop_front();
    return yes;
}

// The question lands in both records: taking only the default-No one leaves a copy that the
// destructor reports.
bool ScriptedDialogs::confirmDefaultNo(const QString &text)
{
    m_defaultNoQuestions.append(text);
    return confirm(text);
}

void ScriptedDialogs::beep()
{
    ++m_beeps;
}

// Save and open dialogs share one answer queue, so names must be queued in the order the dialogs
// appear.
QString ScriptedDialogs::saveFileName(const FileDialogRequest &request)
{
    m_fileRequests.append(request);
    if (m_fileAnswers.empty()) {
        ADD_FAILURE() << "save dialog without a scripted answer: \"" << request.title.toStdString() << "\"";
        return {};
    }
    const QString name = m_fileAnswers.front();
    m_fileAnswers.pop_front();
    return name;
}

QString ScriptedDialogs::openFileName(const FileDialogRequest &request)
{
    m_fileRequests.append(request);
    if (m_fileAnswers.empty()) {
        ADD_FAILURE() << "open dialog without a scripted answer: \"" << request.title.toStdString() << "\"";
        return {};
    }
    const QString name = m_fileAnswers.front();
    m_fileAnswers.pop_front();
    return name;
}

QList<ScriptedDialogs::Message> ScriptedDialogs::takeMessages()
{
    return std::exchange(m_messages, {});
}
QStringList ScriptedDialogs::takeQuestions()
{
    return std::exchange(m_questions, {});
}
QStringList ScriptedDialogs::takeDefaultNoQuestions()
{
    return std::exchange(m_defaultNoQuestions, {});
}
QList<FileDialogRequest> ScriptedDialogs::takeFileRequests()
{
    return std::exchange(m_fileRequests, {});
}
int ScriptedDialogs::takeBeeps()
{
    return std::exchange(m_beeps, 0);
}

// With one message expected and three received, the size check fails, the first pair is compared,
// and the last loop prints the other two.
void ScriptedDialogs::expectMessages(const QList<Message> &expected)
{
    const QList<Message> got = takeMessages();
    EXPECT_EQ(got.size(), expected.size()) << "number of messages";
    for (qsizetype i = 0; i < qMin(got.size(), expected.size()); ++i)
        EXPECT_EQ(got[i], expected[i]) << "message " << i;
    for (qsizetype i = expected.size(); i < got.size(); ++i)
        ADD_FAILURE() << "extra message: " << kindName(got[i].kind) << " \"" << got[i].text.toStdString() << "\"";
}

void PrintTo(const ScriptedDialogs::Message &message, std::ostream *os)
{
    *os << kindName(message.kind) << " \"" << message.text.toStdString() << "\"";
}

} // namespace pelu::test
