#pragma once

#include "filedialogrequest.h"

#include <QString>
#include <functional>

namespace pelu {

// Every message box, the beep and the file dialogs of the windows go through this seam, so that tests
// can script the answers. Core never calls it: it returns its messages and questions.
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

    // The application-wide error box for a command that ended with an error (see withClosingFullStop).
    void showCommandError(const QString &text);
};

// The program's one Dialogs implementation; set at start (Qt boxes) or by a test (scripted).
Dialogs &dialogs();
// Installs the implementation (not owned); passing nullptr restores none. Returns the previous one.
Dialogs *installDialogs(Dialogs *implementation);

// Runs a command and shows a CommandError it raises in the error box. Returns false when it raised.
// Qt does not carry exceptions through its event loop, so every handler that can raise goes through this.
[[nodiscard]] bool runGuarded(const std::function<void()> &command);

} // namespace pelu
