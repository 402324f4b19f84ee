#pragma once

#include "filedialogrequest.h"

#include <QString>

namespace pelu {

// Every message box, the beep and the file dialogs of the program go through this seam, so that the
// device link (QtCore only) can show its own messages and tests can script the answers.
class Dialogs
{
public:
    enum class Kind { Error, Warning, Information, Plain };

    virtual ~Dialogs() = default;

    // A modal box with one OK button. A "\r" in the text is a line break.
    virtual void message(Kind kind, const QString &text) = 0;
    // A modal Yes/No question; true only for Yes (No, Escape and closing the box give false). Enter
    // answers Yes.
    [[nodiscard]] virtual bool confirm(const QString &text) = 0;
    // The same for a question whose Yes gives data up: Enter answers No. An implementation without
    // a default button asks as confirm does.
    [[nodiscard]] virtual bool confirmDefaultNo(const QString &text) { return confirm(text); }
    virtual void beep() = 0;
    // Empty when the user cancels. The save dialog asks before overwriting an existing file.
    [[nodiscard]] virtual QString saveFileName(const FileDialogRequest &request) = 0;
    [[nodiscard]] virtual QString openFileName(const FileDialogRequest &request) = 0;

    void error(const QString &text) { message(Kind::Error, text); }
    void warning(const QString &text) { message(Kind::Warning, text); }
    void information(const QString &text) { message(Kind::Information, text); }
    void plain(const QString &text) { message(Kind::Plain, text); }

    // The application-wide error box for a command that ended with an error: when the text's last
    // character sorts after the full stop, a full stop is added.
    void showCommandError(const QString &text) { error(withClosingFullStop(text)); }
    static QString withClosingFullStop(const QString &text);
};

// The program's one Dialogs implementation; set at start (Qt boxes) or by a test (scripted).
Dialogs &dialogs();
// Installs the implementation (not owned); passing nullptr restores none. Returns the previous one.
Dialogs *installDialogs(Dialogs *implementation);

} // namespace pelu
