/*
 * Builds the parts that the windows for a new and a copied configuration have in common: the
 * frame, the name field and the button pair. The buttons come back unconnected, so each window
 * attaches its own handlers.
 */
#include "configwindow.h"

#include "escapeclick.h"
#include "labelname.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace pelu::configwindow {

namespace {

constexpr int kNameLength = 32;

} // namespace

void setUpFrame(QWidget *window, const QString &objectName, const QString &caption)
{
    window->setObjectName(objectName);
    window->setWindowTitle(caption);
    // CustomizeWindowHint turns off the default decorations, so those wanted are named one by one.
    // Setting flags hides a visible widget, so this belongs before the window is shown.
    window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

QLineEdit *addNameField(QBoxLayout *layout, const QString &label)
{
    auto *nameLabel = new QLabel(label);
    layout->addWidget(nameLabel);
    auto *name = new QLineEdit;
    nameByLabel(nameLabel, name);
    name->setObjectName(QStringLiteral("edtImeConf"));
    name->setMaxLength(kNameLength);
    // Room for 20 wide letters; a longer name, up to 32 characters, may scroll in the field.
    name->setMinimumWidth(name->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 20);
    layout->addWidget(name);
    return name;
}

Buttons addButtons(QBoxLayout *layout, QWidget *window, const QString &okName, const QString &abortName)
{
    auto *ok = new QPushButton(QStringLiteral("Potvrdi"));
    ok->setObjectName(okName);
    // The default button is also clicked by Enter in the name field.
    ok->setDefault(true);
    auto *abort = new QPushButton(QStringLiteral("Odustani"));
    abort->setObjectName(abortName);

    clickOnEscape(window, abort);

    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(abort);
    layout->addLayout(row);
    return {ok, abort};
}

} // namespace pelu::configwindow
