#include "writedevice.h"

#include "configstore.h"
#include "configurationsource.h"
#include "escapeclick.h"
#include "mainwindow.h"
#include "transfergauge.h"
#include "windowbutton.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelu {

TfrmWriteDevice::TfrmWriteDevice(MainWindow &mainWindow, WriteChoice choice, QWidget *parent)
    : QWidget(parent), m_main(mainWindow), m_choice(std::move(choice))
{
    setObjectName(QStringLiteral("frmWriteDevice"));
    setWindowTitle(QStringLiteral("Upis podataka u uredjaj:"));

    auto *layout = new QVBoxLayout(this);
    m_ggeConfig = addTransferGauge(layout, QStringLiteral("Podesavanja:"), QStringLiteral("ggeConfig"));
    m_ggeKljucevi = addTransferGauge(layout, QStringLiteral("Lista kljuceva:"), QStringLiteral("ggeKljucevi"));
    // The parts not chosen are greyed.
    m_ggeConfig->setEnabled(m_choice.parts.settings);
    m_ggeKljucevi->setEnabled(m_choice.parts.keys);
    for (TransferGauge *gauge : {m_ggeConfig, m_ggeKljucevi})
        gauge->setMinimumWidth(300);

    m_write = windowButton(QStringLiteral("btnWriteData"), QStringLiteral("Upisi"));
    m_cancel = windowButton(QStringLiteral("bbtnCancel"), QStringLiteral("Odustani"));
    connect(m_write, &QPushButton::clicked, this, &TfrmWriteDevice::btnWriteDataClick);
    connect(m_cancel, &QPushButton::clicked, this, &TfrmWriteDevice::bbtnCancelClick);
    // The buttons keep their place when they hide during a write, so the window does not change.
    for (QPushButton *button : {m_write, m_cancel}) {
        QSizePolicy policy = button->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_write);
    buttons->addWidget(m_cancel);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    clickOnEscape(this, m_cancel);
    m_write->setFocus();
}

bool TfrmWriteDevice::mayStart()
{
    QCoreApplication::processEvents();
    return !m_cancelRequested;
}

void TfrmWriteDevice::showGauges(const WriteGauges &gauges)
{
    // No events are handled while the device is written; the gauges paint at once.
    m_ggeConfig->setValue(gauges.Config);
    m_ggeKljucevi->setValue(gauges.Kljucevi);
}

void TfrmWriteDevice::btnWriteDataClick()
{
    if (m_busy)
        return;
    m_write->hide();
    m_cancelRequested = false;
    m_busy = true;
    const WriteObserver observer{[this] { return mayStart(); }, [this] { m_cancel->hide(); },
                                 [this](const WriteGauges &gauges) { showGauges(gauges); }};
    // However the write ends (its messages shown), the choice is cleared and the window closes.
    static_cast<void>(WriteDeviceConfiguration(m_main.deviceLink(), CurrentConfigurationToWrite(m_main.store()),
                                               m_choice.parts, m_gauges, observer));
    if (m_choice.clear)
        m_choice.clear();
    m_main.store().cdsConfigKeys().first();
    m_busy = false;
    close();
}

void TfrmWriteDevice::bbtnCancelClick()
{
    if (m_busy)
        m_cancelRequested = true;
    else
        close();
}

void TfrmWriteDevice::closeEvent(QCloseEvent *event)
{
    // Closing the window while it writes is a request to stop, taken while the write can still stop.
    if (m_busy) {
        m_cancelRequested = true;
        event->ignore();
        return;
    }
    m_main.deviceLink().ClosePipes();
    QWidget::closeEvent(event);
}

void TfrmWriteDevice::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_write->isVisible())
        m_write->click();
    else
        QWidget::keyPressEvent(event);
}

} // namespace pelu
