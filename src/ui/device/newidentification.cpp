/*
 * Sends a new identification text to the device over the shared DeviceLink and reports the attempt
 * to the connection window. The click handler checks the characters, opens the pipes, writes,
 * records the result, and after a successful write has the connection window show the device
 * again. Unless the characters are refused, the window closes whatever the outcome.
 */
#include "newidentification.h"

#include "commands.h"
#include "connect.h"
#include "devicelink.h"
#include "devicetext.h"
#include "dialogs.h"
#include "escapeclick.h"
#include "framecodec.h"
#include "windowbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelu {

TfrmNewIdentification::TfrmNewIdentification(TfrmConnect &connection, DeviceLink &link, QWidget *parent)
    : QWidget(parent), m_connection(connection), m_link(link)
{
    setObjectName(QStringLiteral("frmNewIdentification"));
    setWindowTitle(QStringLiteral("Upisite novu identifikaciju uredjaja:"));
    auto *layout = new QVBoxLayout(this);

    m_identification = new QLineEdit;
    m_identification->setObjectName(QStringLiteral("edtNewIdentification"));
    // The field itself bounds the length, so the click handler checks only the characters.
    m_identification->setMaxLength(kMaxCountedText);
    m_identification->setAccessibleName(QStringLiteral("Nova identifikacija"));
    m_identification->setMinimumWidth(
        m_identification->fontMetrics().horizontalAdvance(QString(kMaxCountedText, u'n')) + 12);
    layout->addWidget(m_identification);
    layout->addWidget(new QLabel(QStringLiteral("(upisite test maksimalne duzine 31slovo)")));

    auto *write = windowButton(QStringLiteral("bbtnWriteIdentification"), QStringLiteral("Upisi u uredjaj"));
    write->setDefault(true);
    auto *abort = windowButton(QStringLiteral("btnAbort"), QStringLiteral("Odustani"));
    clickOnEscape(this, abort);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(write);
    row->addWidget(abort);
    layout->addLayout(row);
    // Wide enough for the caption to show whole in the title bar, beside its icon and buttons.
    QFont captionFont = font();
    captionFont.setBold(true);
    // With a fixed size constraint the window takes the layout's own size, so the width for the
    // caption has to come from the layout. In a vertical layout a strut sets a minimum width.
    layout->addStrut(QFontMetrics(captionFont).horizontalAdvance(windowTitle()) + 120);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(write, &QPushButton::clicked, this, &TfrmNewIdentification::bbtnWriteIdentificationClick);
    connect(abort, &QPushButton::clicked, this, &TfrmNewIdentification::btnAbortClick);
}

void TfrmNewIdentification::bbtnWriteIdentificationClick()
{
    const QString identification = m_identification->text();
    // Checked before the pipes open: a refused text stays in the field for correction and the
    // device is not contacted.
    if (!IsSendableToDevice(identification)) {
        dialogs().plain(QStringLiteral("Identifikacija sadrzi znak koji uredjaj ne podrzava!"));
        return;
    }
    if (m_link.OpenPipes(0)) {
        const bool written = WriteIdentification(m_link, identification);
        // A failed write is recorded too, with done false; when the pipes do not open, nothing is
        // recorded.
        m_connection.recordDeviceChange(QStringLiteral("identifikacija [") + identification + u']', written);
        if (written) {
            // The link is closed before FormShow, which goes to the device again for its model
            // check and summary.
            m_link.ClosePipes();
            m_connection.FormShow();
            dialogs().beep();
        }
    }
    // Reached after a failed open, a failed write and a successful one alike, so no path past the
    // character check skips closing the link.
    m_link.ClosePipes();
    close();
}

void TfrmNewIdentification::btnAbortClick()
{
    close();
}

} // namespace pelu
