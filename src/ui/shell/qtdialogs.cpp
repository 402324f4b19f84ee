/*
 * Shows the program's message boxes, yes/no questions and file dialogs, and waits in each until
 * the user has answered. The public methods pick a kind, a default button or an accept mode and
 * leave the work to the helpers above them. Each box or dialog lives on the stack for one call, so
 * nothing is kept between calls.
 */
#include "qtdialogs.h"

#include "childwindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace pelu {

namespace {

// A box stands over the window the user is at, so that F1 in it opens that window's part of the manual.
QWidget *boxParent()
{
    return frontWindow(QApplication::activeWindow());
}

QString boxText(QString text)
{
    // The text comes by value because replace() changes it in place; "a\rb" shows as two lines.
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QMessageBox::Icon iconOf(Dialogs::Kind kind)
{
    switch (kind) {
    case Dialogs::Kind::Error:
        return QMessageBox::Critical;
    case Dialogs::Kind::Warning:
        return QMessageBox::Warning;
    case Dialogs::Kind::Information:
        return QMessageBox::Information;
    case Dialogs::Kind::Plain:
        // Plain falls out of the switch to the box without an icon.
        break;
    }
    return QMessageBox::NoIcon;
}

QString runFileDialog(const FileDialogRequest &request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(boxParent(), request.title, request.folder);
    // Qt's own dialog, not the desktop's: it speaks the program's language.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    // Saving must accept a name that does not exist yet; opening insists on a file that does.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(QtDialogs::nameFilters(request.filter));
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // A cancelled dialog gives an empty string, which callers must take as "no file". The second
    // test guards constFirst(), which must not be called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool ask(const QString &text, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), boxText(text),
                    QMessageBox::Yes | QMessageBox::No, boxParent());
    box.setDefaultButton(defaultButton);
    // Escape answers No even where Yes is the default button.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

void QtDialogs::message(Kind kind, const QString &text)
{
    QMessageBox box(iconOf(kind), QApplication::applicationName(), boxText(text), QMessageBox::Ok, boxParent());
    box.exec();
}

bool QtDialogs::confirm(const QString &text)
{
    return ask(text, QMessageBox::Yes);
}

bool QtDialogs::confirmDefaultNo(const QString &text)
{
    return ask(text, QMessageBox::No);
}

void QtDialogs::beep()
{
    QApplication::beep();
}

QString QtDialogs::saveFileName(const FileDialogRequest &request)
{
    return runFileDialog(request, QFileDialog::AcceptSave);
}

QString QtDialogs::openFileName(const FileDialogRequest &request)
{
    return runFileDialog(request, QFileDialog::AcceptOpen);
}

QStringList QtDialogs::nameFilters(const QString &filter)
{
    // The parts alternate: a description, then its patterns separated by ";".
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // "Logs|*.log;*.txt" gives "Logs (*.log *.txt)". A last description without patterns is
    // dropped, so an empty filter gives an empty list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString &description = parts[i];
        // A description that already has a parenthesis goes through unchanged, else the patterns
        // would show twice.
        filters << (description.contains(QLatin1Char('(')) ? description
                                                           : description + QStringLiteral(" (") + patterns + ')');
    }
    return filters;
}

} // namespace pelu
