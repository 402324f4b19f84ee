#include "writedevice.h"

#include "configstore.h"
#include "configurationsource.h"
#include "dialogs.h"
#include "escapeclick.h"
#include "mainwindow.h"
#include "previewtable.h"
#include "previewview.h"
#include "restoredevice.h"
#include "snapshotfile.h"
#include "transfergauge.h"
#include "windowbutton.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <initializer_list>

namespace pelu {

namespace {

// Makes the layout go on reserving a widget's space after hide(). sizePolicy() returns a copy, so
// the changed policy has to be set back.
void keepPlaceWhenHidden(QWidget *widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// A label that takes the width the gauges give and never widens the window for a long file name.
void takeGivenWidth(QLabel *label)
{
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
}

} // namespace

TfrmWriteDevice::TfrmWriteDevice(MainWindow &mainWindow, WriteChoice choice, QWidget *parent)
    : QWidget(parent), m_main(mainWindow), m_choice(std::move(choice)), m_operation(observer()),
      m_steps(mainWindow.deviceLink(), this)
{
    setObjectName(QStringLiteral("frmWriteDevice"));
    setWindowTitle(QStringLiteral("Upis podataka u uredjaj:"));
    if (!m_choice.job) {
        m_choice.job = [this] {
            ConfigStore &store = m_main.store();
            const QString name = store.cdsConfigSettings().isEmpty()
                                     ? QString()
                                     : store.settingsRows().current().DeviceConfigID.value_or(QString());
            return SafeWriteJob{
                CurrentConfigurationToWrite(store),    m_choice.parts,       name,
                DevicesFolder(store.exchangeFolder()), m_choice.compareOnly, ExpectationOfWrite(store, name)};
        };
    }

    auto *layout = new QVBoxLayout(this);
    if (!m_choice.note.isEmpty()) {
        const QString packed = m_choice.packedNote.isEmpty() ? QString() : u'\n' + m_choice.packedNote;
        auto *note = new QLabel(QString(m_choice.note + packed).replace(u'\r', u'\n'));
        note->setObjectName(QStringLiteral("lblSource"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    m_ggeSnapshot = addTransferGauge(layout,
                                     m_choice.compareOnly ? QStringLiteral("Citanje uredjaja:")
                                                          : QStringLiteral("Snimak stanja uredjaja pre upisa:"),
                                     QStringLiteral("ggeSnapshot"));
    m_snapshot = new QLabel;
    m_snapshot->setObjectName(QStringLiteral("lblSnapshot"));
    m_snapshot->setTextInteractionFlags(Qt::TextSelectableByMouse);
    takeGivenWidth(m_snapshot);
    layout->addWidget(m_snapshot);
    m_ggeConfig = addTransferGauge(layout, QStringLiteral("Podesavanja:"), QStringLiteral("ggeConfig"));
    m_ggeKljucevi = addTransferGauge(layout, QStringLiteral("Lista kljuceva:"), QStringLiteral("ggeKljucevi"));
    m_ggeVerify = addTransferGauge(layout, QStringLiteral("Provera upisa:"), QStringLiteral("ggeVerify"));
    // The parts not chosen are greyed.
    m_ggeConfig->setEnabled(m_choice.parts.settings);
    m_ggeKljucevi->setEnabled(m_choice.parts.keys);
    for (TransferGauge *gauge : {m_ggeSnapshot, m_ggeConfig, m_ggeKljucevi, m_ggeVerify})
        gauge->setMinimumWidth(560);
    if (m_choice.compareOnly) {
        setWindowTitle(QStringLiteral("Poredjenje uredjaja sa konfiguracijom:"));
        for (QWidget *written : std::initializer_list<QWidget *>{m_snapshot, m_ggeConfig, m_ggeKljucevi, m_ggeVerify})
            written->hide();
        // A hidden gauge's caption goes with it.
        for (QLabel *caption : findChildren<QLabel *>())
            if (caption->buddy() && caption->buddy()->isHidden())
                caption->hide();
    }

    m_previewTitle = new QLabel(QStringLiteral("Upis ce u uredjaju promeniti:"));
    m_preview = new PreviewView;
    m_preview->setObjectName(QStringLiteral("pnlPreview"));
    m_previewTitle->setBuddy(m_preview->findChild<QWidget *>(QStringLiteral("grdPreview")));
    layout->addWidget(m_previewTitle);
    layout->addWidget(m_preview);
    m_previewTitle->hide();
    m_preview->hide();

    m_result = new QLabel;
    m_result->setObjectName(QStringLiteral("lblResult"));
    m_result->setWordWrap(true);
    QFont bold = m_result->font();
    bold.setBold(true);
    m_result->setFont(bold);
    // Room for two lines: the longest result names the snapshot file.
    m_result->setMinimumHeight(QFontMetrics(bold).lineSpacing() * 2);
    takeGivenWidth(m_result);
    m_result->hide();
    layout->addWidget(m_result);

    m_writeButton = windowButton(QStringLiteral("btnWriteData"),
                                 m_choice.compareOnly ? QStringLiteral("Uporedi") : QStringLiteral("Upisi"));
    m_confirm = windowButton(QStringLiteral("btnConfirmWrite"), QStringLiteral("Potvrdi upis"));
    m_cancel = windowButton(QStringLiteral("bbtnCancel"), QStringLiteral("Odustani"));
    m_close = windowButton(QStringLiteral("btnClose"), QStringLiteral("Zatvori"));
    m_restore = windowButton(QStringLiteral("btnRestoreSnapshot"), QStringLiteral("Vrati snimak"));
    m_print = windowButton(QStringLiteral("btnPrintPreview"), QStringLiteral("Stampaj pregled..."));
    m_print->setToolTip(QStringLiteral("Pregled promena na stampac ili u PDF"));
    connect(m_print, &QPushButton::clicked, this, &TfrmWriteDevice::btnPrintPreviewClick);
    // Only one of them shows at a time: Return runs the step the window is at.
    for (QPushButton *step : {m_writeButton, m_confirm, m_close})
        step->setDefault(true);
    connect(m_restore, &QPushButton::clicked, this, &TfrmWriteDevice::btnRestoreSnapshotClick);
    connect(m_writeButton, &QPushButton::clicked, this, &TfrmWriteDevice::btnWriteDataClick);
    connect(m_confirm, &QPushButton::clicked, this, &TfrmWriteDevice::btnConfirmWriteClick);
    connect(m_cancel, &QPushButton::clicked, this, &TfrmWriteDevice::bbtnCancelClick);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // The preview, the result and the buttons keep their place while hidden, so the window opens at
    // the size it keeps to the end: a window that grew after it was placed would reach past the
    // bottom of a small screen, its "Zatvori" out of reach.
    for (QWidget *widget : std::initializer_list<QWidget *>{m_previewTitle, m_preview, m_result, m_writeButton,
                                                            m_confirm, m_cancel, m_restore, m_print, m_close})
        keepPlaceWhenHidden(widget);
    m_confirm->hide();
    m_restore->hide();
    m_print->hide();
    m_close->hide();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_print);
    buttons->addStretch();
    buttons->addWidget(m_writeButton);
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_restore);
    buttons->addWidget(m_close);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    clickOnEscape(this, m_cancel);
    m_writeButton->setFocus();
}

TfrmWriteDevice::~TfrmWriteDevice()
{
    // A window ended at the preview, or in its question, with the program (a request to end leaves
    // every event loop): the attempt ends as "Odustani" would, so its history line is kept.
    if (m_write && m_operation.running() && !m_steps.running())
        m_write->cancel();
}

DeviceOperation::Observer TfrmWriteDevice::observer()
{
    DeviceOperation::Observer watch;
    watch.readGaugesChanged = [this](const ReadGauges &gauges) {
        TransferGauge *gauge = m_operation.step() == OperationStep::Verify ? m_ggeVerify : m_ggeSnapshot;
        gauge->setValue(ReadPercent(gauges));
    };
    watch.writeGaugesChanged = [this](const WriteGauges &gauges) {
        m_ggeConfig->setValue(gauges.Config);
        m_ggeKljucevi->setValue(gauges.Kljucevi);
    };
    watch.committed = [this] { m_cancel->hide(); };
    return watch;
}

void TfrmWriteDevice::btnWriteDataClick()
{
    if (m_operation.running() || m_steps.running())
        return;
    m_writeButton->hide();
    m_write = std::make_unique<SafeWrite>(m_main.deviceLink(), m_operation, m_choice.job());
    static_cast<void>(m_steps.start(m_write->prepareSteps(), [this](TransferEnd end) { prepared(end); }));
}

void TfrmWriteDevice::prepared(TransferEnd end)
{
    if (end != TransferEnd::Completed) {
        attemptEnded(false);
        return;
    }
    if (m_choice.compareOnly)
        showComparison();
    else
        showPreview();
}

void TfrmWriteDevice::showComparison()
{
    m_write->endComparison();
    m_previewTitle->setText(QStringLiteral("Upis ove konfiguracije bi u uredjaju promenio:"));
    m_preview->showPreview(m_write->preview());
    m_print->setVisible(bool(m_choice.print));
    m_previewTitle->show();
    m_preview->show();
    m_result->setText(QStringLiteral("Nista nije upisano: uredjaj je samo uporedjen sa konfiguracijom."));
    attemptEnded(true);
}

void TfrmWriteDevice::showPreview()
{
    // The whole path, so the user knows which folder to look in; the middle gives way on a narrow window.
    const QString saved = QStringLiteral("Sacuvan u: ") + QDir::toNativeSeparators(m_write->snapshotPath());
    m_snapshot->setText(m_snapshot->fontMetrics().elidedText(saved, Qt::ElideMiddle, m_snapshot->width()));
    m_snapshot->setToolTip(saved);
    m_preview->showPreview(m_write->preview());
    m_print->setVisible(bool(m_choice.print));
    m_previewTitle->show();
    m_preview->show();
    m_confirm->show();
    m_confirm->setFocus();
}

void TfrmWriteDevice::btnConfirmWriteClick()
{
    if (!m_write || !m_operation.cancellable() || m_steps.running())
        return;
    // A device that may not be the one meant is written only when the user says so.
    if (m_write->identityDoubt() && !dialogs().confirmDefaultNo(m_write->identityDoubt()->question))
        return;
    m_confirm->hide();
    static_cast<void>(m_steps.start(m_write->confirmSteps(), [this](TransferEnd end) { confirmed(end); }));
}

void TfrmWriteDevice::confirmed(TransferEnd end)
{
    const bool written = m_operation.committed();
    if (written) {
        m_previewTitle->setText(QStringLiteral("Upis je u uredjaju promenio:"));
        // Under that title the preview's "nothing will change" is said as done.
        if (m_write->preview().nothingDiffers())
            m_preview->setNotes(
                {QStringLiteral("Uredjaj je vec sadrzao ono sto je upisano: upis nista nije promenio.")});
    }
    if (end == TransferEnd::Completed) {
        m_result->setText(m_choice.packedNote.isEmpty() ? WriteVerifiedText()
                                                        : WriteVerifiedText() + u' ' + PackedFromFirstSlotText());
    } else if (written) {
        m_result->setText(m_write->wayBackText());
        m_restore->show();
    }
    m_result->setToolTip(m_result->text());
    attemptEnded(written);
}

void TfrmWriteDevice::btnPrintPreviewClick()
{
    if (!m_write || !m_choice.print)
        return;
    const QString title = windowTitle().remove(u':');
    const QString subject =
        QStringLiteral("Upisuje se: %1    Uredjaj: %2").arg(m_write->source(), m_write->deviceIdentification());
    m_choice.print(PreviewReport(m_write->preview(), title, subject, QDateTime::currentDateTime()), title, this);
}

void TfrmWriteDevice::btnRestoreSnapshotClick()
{
    if (m_write && !m_operation.running())
        StartRestore(m_main, this, m_write->snapshotPath());
}

void TfrmWriteDevice::attemptEnded(bool showResult)
{
    m_main.deviceWritten();
    if (m_write && !m_write->registerFailure().isEmpty())
        dialogs().warning(QStringLiteral("Registar uredjaja nije azuriran:\r") + m_write->registerFailure());
    if (m_choice.clear)
        m_choice.clear();
    m_main.store().cdsConfigKeys().first();
    if (!showResult) {
        close();
        return;
    }
    m_result->show();
    m_cancel->hide();
    m_close->show();
    m_close->setFocus();
}

void TfrmWriteDevice::bbtnCancelClick()
{
    if (m_write && m_operation.running() && !m_steps.running()) {
        // "Odustani" at the preview: nothing is written.
        m_write->cancel();
        attemptEnded(false);
    } else if (m_operation.running()) {
        m_operation.requestCancel();
    } else {
        close();
    }
}

void TfrmWriteDevice::closeEvent(QCloseEvent *event)
{
    // Closing the window while it writes is a request to stop, taken while the write can still stop;
    // at the preview it is "Odustani".
    if (m_operation.running()) {
        bbtnCancelClick();
        // Asked again because the call above may have ended the operation: at the preview it has,
        // and the closing goes on. During device work it still runs, so the event is refused and
        // the window stays until the handler on the stack has finished.
        if (m_operation.running()) {
            event->ignore();
            return;
        }
    }
    // Reached only with no operation running, so the pipes are not closed under a transfer.
    m_main.deviceLink().ClosePipes();
    QWidget::closeEvent(event);
}

} // namespace pelu
