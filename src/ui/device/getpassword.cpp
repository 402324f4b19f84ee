/*
 * Takes the device password, checks it locally, tries it on the device and passes the outcome to
 * the connection window. The OK click works in a fixed order: length, then sendable characters,
 * then LoginWithPassword over the shared DeviceLink. A successful login recolours and rebuilds the
 * connection window's tree and closes the prompt; a failed one clears the field and leaves the
 * prompt open for another try.
 */
#include "getpassword.h"

#include "commands.h"
#include "connect.h"
#include "devicetext.h"
#include "dialogs.h"
#include "escapeclick.h"
#include "passwordrules.h"
#include "windowbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelu {

TfrmGetPasword::TfrmGetPasword(TfrmConnect &connection, DeviceLink &link, QWidget *parent)
    : QWidget(parent), m_connection(connection), m_link(link)
{
    setObjectName(QStringLiteral("frmGetPasword"));
    setWindowTitle(QStringLiteral("Unesite lozinku za pristup uredjaju:"));
    auto *layout = new QVBoxLayout(this);

    // No maximum length is set on this field: QLineEdit would silently cut a longer paste, and
    // bbtnPasswordOKClick could then not tell that the entry had been shortened.
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("medtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setAccessibleName(QStringLiteral("Lozinka"));
    m_password->setMinimumWidth(m_password->fontMetrics().horizontalAdvance(QString(kMaxPasswordLength, u'*')) + 12);
    layout->addWidget(m_password);

    auto *note = new QLabel(QStringLiteral("Napomena!"));
    QFont bold = note->font();
    bold.setBold(true);
    note->setFont(bold);
    layout->addWidget(note);
    layout->addWidget(new QLabel(QStringLiteral("Takodje mozete odustati od unosenja lozinke i autorizaciju")));
    layout->addWidget(new QLabel(QStringLiteral("izvrsiti prislanjanjem MASTER kljuca na citac")));

    auto *ok = windowButton(QStringLiteral("bbtnPasswordOK"), QStringLiteral("Potvrdi"));
    ok->setDefault(true);
    auto *abort = windowButton(QStringLiteral("btnAbort"), QStringLiteral("Odustani"));
    clickOnEscape(this, abort);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(abort);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &TfrmGetPasword::bbtnPasswordOKClick);
    connect(abort, &QPushButton::clicked, this, &TfrmGetPasword::btnAbortClick);
}

void TfrmGetPasword::bbtnPasswordOKClick()
{
    // An entry the login frame cannot carry is refused, never cut short or altered and sent.
    const QString password = m_password->text();
    // The comparison is strict, so an entry of exactly kMaxPasswordLength characters goes on to
    // the next check.
    if (password.size() > kMaxPasswordLength)
        return refuseEntry(QStringLiteral("Lozinka moze imati najvise 31 znak!"));
    if (!IsSendableToDevice(password))
        return refuseEntry(kPasswordNotSendable);
    // The summary is rebuilt from the device only once the login has succeeded.
    if (LoginWithPassword(m_link, password)) {
        m_connection.colourTree(true);
        m_connection.CreateTreeViewFromDevice();
        close();
        return;
    }
    m_password->clear();
    m_connection.colourTree(false);
}

// Leaves the device and the tree's colour untouched; the field is emptied after the message, so
// the next entry starts afresh.
void TfrmGetPasword::refuseEntry(const QString &message)
{
    dialogs().plain(message);
    m_password->clear();
}

void TfrmGetPasword::btnAbortClick()
{
    close();
}

} // namespace pelu
