#pragma once

#include <QString>
#include <exception>

namespace pelu {

// The one exception type for errors that end a step of core or a command; the windows' one handler
// shows its text in the error box (runGuarded), the command line prints it.
class CommandError : public std::exception
{
public:
    explicit CommandError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The error's text as the error box and the command line show it: when its last character sorts
// after the full stop, a full stop is added.
QString withClosingFullStop(const QString &text);

} // namespace pelu
