/*
 * Takes a new password twice and writes it into the device after checks and confirmations. The
 * entries are judged before the link is opened, so a refused password costs no device traffic and
 * leaves the window open. Once the link has been tried, the window closes whatever the outcome.
 * The optional callback hears the result of a write that was attempted.
 */
#include "changepassword.h"

#include "commands.h"
#include "devicelink.h"
#include "devicesummary.h"
#include "dialogs.h"
#include "escapeclick.h"
#include "passwordrules.h"
#include "windowbutton.h"
#include "writewarning.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelu {

namespace {

QLineEdit *passwordField(const char *name)
{
    auto *field = new QLineEdit;
    field->setObjectName(QLatin1String(name));
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(kMaxPasswordLength);
    // Wide enough for a password of the greatest length, measured in asterisks, with 12 pixels
    // over for the frame.
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QString(kMaxPasswordLength, u'*')) + 12);
    return field;
}

} // namespace

// The link is held by reference and must outlive the window; the callback is moved in and may be
// empty.
TfrmChangePassword::TfrmChangePassword(DeviceLink &link, std::function<void(bool done)> recordChange, QWidget *parent)
    : QWidget(parent), m_link(link), m_recordChange(std::move(recordChange))
{
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(QStringLiteral("Promena Lozinke:"));
    auto *layout = new QVBoxLayout(this);

    auto *title = new QLabel(QStringLiteral("Upisite novu LOZINKU:"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    m_password1 = passwordField("ledtPassword1");
    m_password2 = passwordField("ledtPassword2");
    auto *fields = new QGridLayout;
    m_password1->setAccessibleName(QStringLiteral("Nova lozinka"));
    m_password2->setAccessibleName(QStringLiteral("Nova lozinka, ponovo"));
    fields->addWidget(new QLabel(QStringLiteral("1.")), 0, 0);
    fields->addWidget(m_password1, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("2.")), 1, 0);
    fields->addWidget(m_password2, 1, 1);
    layout->addLayout(fields);

    layout->addWidget(new QLabel(QStringLiteral("(minimalna duzina lozinke 3, a maksimalna 31 znak)")));
    layout->addWidget(new QLabel(QStringLiteral("Upisite dva puta zbog sigurnosti da ste dobro upisali...")));
    layout->addSpacing(6);
    auto *warning1 = new QLabel(QStringLiteral("Paznja! Ako oba polja ostavite prazna i to upisete u uredjaj, "));
    auto *warning2 = new QLabel(QStringLiteral("opcija LOZINKE za pristup uredjaju bice onemogucena."));
    warning1->setFont(bold);
    warning2->setFont(bold);
    layout->addWidget(warning1);
    layout->addWidget(warning2);

    m_save = windowButton(QStringLiteral("btnSavePassword"), QStringLiteral("Upisi LOZINKU"));
    m_save->setDefault(true);
    m_cancel = windowButton(QStringLiteral("btnCancel"), QStringLiteral("Odustani"));
    clickOnEscape(this, m_cancel);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_save);
    row->addWidget(m_cancel);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_save, &QPushButton::clicked, this, &TfrmChangePassword::btnSavePasswordClick);
    // The save button is the window's default: Enter in either entry saves.
    connect(m_cancel, &QPushButton::clicked, this, &TfrmChangePassword::btnCancelClick);
}

void TfrmChangePassword::btnSavePasswordClick()
{
    // Each refusal returns with the entries intact and the pipes still closed. Only an acceptable
    // password, or two empty entries that the user confirms, go on to the device.
    switch (CheckNewPassword(m_password1->text(), m_password2->text())) {
    case NewPasswordVerdict::Differs:
        dialogs().plain(QStringLiteral("Lozinka mora biti istovetno upisana u oba polja!"));
        return;
    case NewPasswordVerdict::BadLength:
        dialogs().plain(QStringLiteral("Lozinka mora biti minimalno 3, maksimalno 31 znak duga!"));
        return;
    case NewPasswordVerdict::NotSendable:
        dialogs().plain(kPasswordNotSendable);
        return;
    case NewPasswordVerdict::Empty:
        // Two empty entries are a valid request to switch the password off, so they need a Yes of
        // their own; No goes back to the entries.
        if (!dialogs().confirm(QStringLiteral(
                "Polja za lozinku su ostavljena prazna!\r\rStara lozinka bice izbrisana, a opcija pristupa\ruredjaju "
                "lozinkom bice onemogucena!\r\rDa li ste sigurni da zelite nastaviti sa upisom?")))
            return;
        break;
    case NewPasswordVerdict::Acceptable:
        break;
    }
    // From here no path leads back to the entries, so the button is hidden and a second write
    // cannot be started with it.
    m_save->hide();
    // The model is checked only when the pipes opened, and the last question is asked only for a
    // device of the expected model.
    if (m_link.OpenPipes(0) && CheckModel(m_link, kOwnDeviceModel)) {
        m_cancel->hide();
        // A No here writes nothing and tells the callback nothing, since no write was attempted.
        if (dialogs().confirm(kLastWriteWarning)) {
            const bool written = WritePassword(m_link, m_password1->text());
            if (written)
                dialogs().beep();
            // The callback hears failed writes too, while the beep marks success only. It is
            // tested first because calling an empty std::function throws.
            if (m_recordChange)
                m_recordChange(written);
        }
    }
    m_link.ClosePipes();
    close();
}

void TfrmChangePassword::btnCancelClick()
{
    close();
}

void TfrmChangePassword::closeEvent(QCloseEvent *event)
{
    // This covers closing by the title bar or "Odustani". After a save the pipes were closed just
    // before, so ClosePipes is called a second time and must allow that.
    m_link.ClosePipes();
    QWidget::closeEvent(event);
}

} // namespace pelu
