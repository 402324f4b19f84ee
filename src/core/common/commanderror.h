#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace pelu {

// The one exception type for errors that end a command; the application-wide handler shows its text
// in the error box (see Dialogs::showCommandError).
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

// Runs a command and shows a CommandError it raises in the error box. Returns false when it raised.
// Qt does not carry exceptions through its event loop, so every handler that can raise goes through this.
[[nodiscard]] bool runGuarded(const std::function<void()> &command);

} // namespace pelu
