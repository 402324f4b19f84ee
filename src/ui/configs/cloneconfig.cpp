/*
 * Asks for a name and copies the current configuration under it. Confirming runs the name check,
 * then the copy, and only when both succeed closes the window and has the main window show the
 * current configuration. Cancelling closes the window and changes nothing.
 */
#include "cloneconfig.h"

#include "commanderror.h"
#include "configcommands.h"
#include "configwindow.h"
#include "dialogs.h"
#include "mainwindow.h"
#include "newnamecheck.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelu {

TfrmCloneConfig::TfrmCloneConfig(MainWindow &mainWindow, QWidget *parent) : QWidget(parent), m_main(mainWindow)
{
    configwindow::setUpFrame(this, QStringLiteral("frmCloneConfig"), QStringLiteral("Kopiraj Kao..."));
    auto *layout = new QVBoxLayout(this);
    m_name = configwindow::addNameField(layout, QStringLiteral("Naziv kopije konfiguracije:"));
    const auto buttons =
        configwindow::addButtons(layout, this, QStringLiteral("bbtnCloneOK"), QStringLiteral("btnCloneAbort"));
    connect(buttons.ok, &QPushButton::clicked, this, &TfrmCloneConfig::bbtnCloneOKClick);
    connect(buttons.abort, &QPushButton::clicked, this, &TfrmCloneConfig::btnCloneAbortClick);
    // The window keeps to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmCloneConfig::bbtnCloneOKClick()
{
    if (!newConfigurationNameAccepted(m_main.store(), m_name))
        return;
    // A copy that failed keeps the window open under its error.
    if (!runGuarded([this] { CopyCurrentConfiguration(m_main.store(), m_name->text(), QDateTime::currentDateTime()); }))
        return;
    // Reached only after a successful copy; a refused name or a failed copy leaves the main
    // window's display untouched.
    close();
    m_main.ShowCurrentConfiguration();
}

void TfrmCloneConfig::btnCloneAbortClick()
{
    close();
}

} // namespace pelu
