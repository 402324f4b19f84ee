/*
 * Builds the whole About dialog in its constructor: product name, program version and a short
 * description above an OK button that closes it through accept(). The widgets are children of the
 * dialog, which deletes them with itself.
 */
#include "aboutbox.h"

#include "version.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace pelu {

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setModal(true);

    auto *product = new QLabel(QStringLiteral("PELU-20USB CONFIG MENAGMENT"), this);
    product->setObjectName(QStringLiteral("ProductName"));
    // Works on a copy of the label's own font, so family and style still follow the application
    // and only weight and size differ.
    QFont bold = product->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    product->setFont(bold);

    auto *version = new QLabel(QStringLiteral("Verzija ") + QLatin1StringView(kProgramVersion), this);
    version->setObjectName(QStringLiteral("Version"));
    auto *comments = new QLabel(QStringLiteral("Administracija PELU-20USB kontrolera pristupa:\n"
                                               "konfiguracije, kljucevi i vlasnici, citanje i upis uredjaja."),
                                this);
    comments->setObjectName(QStringLiteral("Comments"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("OKButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(product);
    layout->addWidget(version);
    layout->addSpacing(8);
    layout->addWidget(comments);
    layout->addWidget(buttons);
    // Holds the dialog at the size its layout asks for: the user cannot resize it, and longer
    // texts or a larger font enlarge it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace pelu
