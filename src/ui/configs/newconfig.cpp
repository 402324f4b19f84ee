#include "newconfig.h"

#include "commanderror.h"
#include "configcommands.h"
#include "configstore.h"
#include "configwindow.h"
#include "dialogs.h"
#include "mainwindow.h"
#include "memotext.h"
#include "radiogroup.h"
#include "windowopener.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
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
    model->setItemIndex(0);
    model->setEnabled(false);
    layout->addWidget(model);

    m_name = configwindow::addNameField(layout, QStringLiteral("Naziv nove konfiguracije:"));

    layout->addWidget(new QLabel(QStringLiteral("Opis konfiguracije (podsetnik o konfiguraciji):")));
    m_description = new QPlainTextEdit;
    m_description->setObjectName(QStringLiteral("Memo1"));
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 5 + 12);
    // The limit counts the characters the store keeps, a line break as two.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        QString text = m_description->toPlainText();
        if (memoTextForStore(text).size() <= kDescriptionLength)
            return;
        while (memoTextForStore(text).size() > kDescriptionLength)
            text.chop(1);
        m_description->setPlainText(text);
        m_description->moveCursor(QTextCursor::End);
    });
    layout->addWidget(m_description);

    const auto buttons =
        configwindow::addButtons(layout, this, QStringLiteral("bbtnNewOK"), QStringLiteral("btnNewAbort"));
    connect(buttons.ok, &QPushButton::clicked, this, &TfrmNewConfig::bbtnNewOKClick);
    connect(buttons.abort, &QPushButton::clicked, this, &TfrmNewConfig::btnNewAbortClick);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmNewConfig::bbtnNewOKClick()
{
    if (m_name->text().isEmpty()) {
        dialogs().warning(QStringLiteral("Morate dati naziv novoj kofiguraciji!"));
        return;
    }
    const QString description = memoTextForStore(m_description->toPlainText());
    if (!runGuarded([&] { NewConfiguration(m_main.store(), m_name->text(), description); }))
        return;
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
