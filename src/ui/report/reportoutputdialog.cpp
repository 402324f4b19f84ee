/*
 * Asks where a report should go and, for a file, under which name. The constructor builds the
 * controls and connects the radio buttons and the name field to updateState, which keeps the file
 * box and the OK button in step with the choice. The dialog itself writes and prints nothing:
 * after exec returns Accepted, the caller reads destination() and fileName(). The name is shown
 * with the platform's separators and handed out with forward slashes.
 */
#include "reportoutputdialog.h"

#include "dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pelu {

namespace {

// Serves both as the entry in the format box and as the start of the save dialog's filter text.
const QString kPdfDisplayName = QStringLiteral("Adobe Acrobat (PDF)");

} // namespace

ReportOutputDialog::ReportOutputDialog(const QString &fileName, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OutputOptions"));
    setWindowTitle(QStringLiteral("Output Options"));

    auto *destinations = new QGroupBox(QStringLiteral("Odrediste"));
    m_preview = new QRadioButton(QStringLiteral("Pregled na ekranu"));
    m_preview->setObjectName(QStringLiteral("rbtnPreview"));
    m_printer = new QRadioButton(QStringLiteral("Stampac"));
    m_printer->setObjectName(QStringLiteral("rbtnPrinter"));
    m_file = new QRadioButton(QStringLiteral("Fajl"));
    m_file->setObjectName(QStringLiteral("rbtnFile"));
    // Checked before the signals are connected, because updateState uses the file box, the name
    // field and the OK button, which do not exist yet. The call at the end of the constructor sets
    // the first state instead.
    m_preview->setChecked(true);
    auto *destinationLayout = new QVBoxLayout(destinations);
    for (QRadioButton *button : {m_preview, m_printer, m_file}) {
        destinationLayout->addWidget(button);
        // A change of choice toggles two buttons, so updateState runs twice; it only derives state
        // from the controls, so the repeat does no harm.
        connect(button, &QRadioButton::toggled, this, &ReportOutputDialog::updateState);
    }

    m_fileBox = new QGroupBox(QStringLiteral("Fajl"));
    auto *format = new QComboBox;
    format->setObjectName(QStringLiteral("cboxFileFormat"));
    format->addItem(kPdfDisplayName);
    m_fileName = new QLineEdit(QDir::toNativeSeparators(fileName));
    m_fileName->setObjectName(QStringLiteral("edtFileName"));
    m_fileName->setMinimumWidth(m_fileName->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 28);
    connect(m_fileName, &QLineEdit::textChanged, this, &ReportOutputDialog::updateState);
    auto *browse = new QPushButton(QStringLiteral("..."));
    browse->setObjectName(QStringLiteral("btnFileName"));
    connect(browse, &QPushButton::clicked, this, &ReportOutputDialog::chooseFile);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(m_fileName, 1);
    nameRow->addWidget(browse);
    auto *fileLayout = new QFormLayout(m_fileBox);
    fileLayout->addRow(QStringLiteral("Format:"), format);
    fileLayout->addRow(QStringLiteral("Ime fajla:"), nameRow);

    m_ok = new QPushButton(QStringLiteral("Potvrdi"));
    m_ok->setObjectName(QStringLiteral("btnOutputOK"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *cancel = new QPushButton(QStringLiteral("Odustani"));
    cancel->setObjectName(QStringLiteral("btnOutputCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(destinations);
    layout->addWidget(m_fileBox);
    layout->addLayout(buttons);
    // The window follows the size its layout needs and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    updateState();
}

// Preview is the answer whenever neither of the other two buttons is checked.
ReportOutputDialog::Destination ReportOutputDialog::destination() const
{
    if (m_printer->isChecked())
        return Destination::Printer;
    if (m_file->isChecked())
        return Destination::File;
    return Destination::Preview;
}

// Spaces around the name are dropped, so a name of spaces alone counts as empty and keeps OK
// disabled for file output.
QString ReportOutputDialog::fileName() const
{
    return QDir::fromNativeSeparators(m_fileName->text().trimmed());
}

// Opens the save dialog at the name now in the field: "C:/reports/may.pdf" gives the folder
// "C:/reports" and the file name "may.pdf".
void ReportOutputDialog::chooseFile()
{
    const QFileInfo current(fileName());
    const QString chosen = dialogs().saveFileName({.title = QStringLiteral("Izvestaj u fajl:"),
                                                   .folder = current.absolutePath(),
                                                   .fileName = current.fileName(),
                                                   .filter = kPdfDisplayName + QStringLiteral(" (*.pdf)|*.pdf"),
                                                   .defaultSuffix = QStringLiteral("pdf")});
    // An empty result leaves the current name alone. A new one goes through setText, whose
    // textChanged signal runs updateState.
    if (!chosen.isEmpty())
        m_fileName->setText(QDir::toNativeSeparators(chosen));
}

void ReportOutputDialog::updateState()
{
    const bool toFile = m_file->isChecked();
    m_fileBox->setEnabled(toFile);
    // The name matters only for file output, so an empty one does not block the preview or the
    // printer.
    m_ok->setEnabled(!toFile || !fileName().isEmpty());
}

} // namespace pelu
