/*
 * Asks for the name and description of a new configuration, creates it and goes straight on to the
 * settings editor. The work runs in a fixed order: name check, creation, refresh of the main
 * window, opening of the editor, closing of this window. A refusal in the first two steps ends it
 * with this window still open and its entries kept.
 */
#include "newconfig.h"

#include "commanderror.h"
#include "configcommands.h"
#include "configstore.h"
#include "configwindow.h"
#include "dialogs.h"
#include "labelname.h"
#include "mainwindow.h"
#include "newdescriptionedit.h"
#include "newnamecheck.h"
#include "radiogroup.h"
#include "windowopener.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelu {

namespace {

constexpr int kDescriptionLength = 128;

} // namespace

TfrmNewConfig::TfrmNewConfig(MainWindow &mainWindow, QWidget *parent) : QWidget(parent), m_main(mainWindow)
{
    configwindow::setUpFrame(this, QStringLiteral("frmNewConfig"), QStringLiteral("Nova konfiguracija:"));
    auto *layout = new QVBoxLayout(this);

    auto *model = new RadioGroup(QStringLiteral("Za uredjaj:"), {QString::fromLatin1(kDefaultDeviceModel)}, 1);
    model->setObjectName(QStringLiteral("RadioGroup1"));
    // The group has a single model, chosen here and then disabled, so it only informs the user;
    // the confirm handler does not read it.
    model->setItemIndex(0);
    model->setEnabled(false);
    layout->addWidget(model);

    m_name = configwindow::addNameField(layout, QStringLiteral("Naziv nove konfiguracije:"));

    auto *descriptionLabel = new QLabel(QStringLiteral("Opis konfiguracije (podsetnik o konfiguraciji):"));
    layout->addWidget(descriptionLabel);
    m_description = new NewDescriptionEdit(kDescriptionLength);
    nameByLabel(descriptionLabel, m_description);
    layout->addWidget(m_description);

    const auto buttons =
        configwindow::addButtons(layout, this, QStringLiteral("bbtnNewOK"), QStringLiteral("btnNewAbort"));
    connect(buttons.ok, &QPushButton::clicked, this, &TfrmNewConfig::bbtnNewOKClick);
    connect(buttons.abort, &QPushButton::clicked, this, &TfrmNewConfig::btnNewAbortClick);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmNewConfig::bbtnNewOKClick()
{
    if (!newConfigurationNameAccepted(m_main.store(), m_name))
        return;
    // The description is taken through storedText, not as raw text, so the field decides what is
    // stored.
    const QString description = m_description->storedText();
    // A command error ends here, before the main window or the editor is touched, and the user can
    // correct the entries and try again.
    if (!runGuarded([&] { NewConfiguration(m_main.store(), m_name->text(), description); }))
        return;
    // The display is refreshed before the editor opens, so the main window behind it already shows
    // the current configuration.
    m_main.ShowCurrentConfiguration();
    // The editor takes the disabled main window over; it enables it again when it closes.
    m_main.windowOpener().open(WindowId::SettingsEditor, m_main.window());
    close();
}

void TfrmNewConfig::btnNewAbortClick()
{
    close();
}

} // namespace pelu
