#include "reportrun.h"

#include "atomicfile.h"
#include "commanderror.h"
#include "reportoutputdialog.h"
#include "reportpainter.h"

#include <QComboBox>
#include <QDir>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTimer>

namespace pelu {

namespace {

// A printer set up for reports: the whole paper is the drawing area, portrait; A4 unless the
// system's default printer has a paper of its own.
void prepareReportPrinter(QPrinter &printer)
{
    if (QPrinterInfo::defaultPrinter().isNull())
        printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
}

// "Report Status": the page being made, as "<text> <page>".
class ReportStatus
{
public:
    // No cancel button is offered, and a minimum duration of 0 drops the usual delay before the
    // window appears.
    ReportStatus(const QString &text, int pageCount, QWidget *parent) : m_text(text), m_dialog(parent)
    {
        m_dialog.setObjectName(QStringLiteral("ReportStatus"));
        m_dialog.setWindowTitle(QStringLiteral("Report Status"));
        m_dialog.setCancelButton(nullptr);
        m_dialog.setRange(0, pageCount);
        m_dialog.setMinimumDuration(0);
        m_dialog.setWindowModality(Qt::WindowModal); // so that it repaints between the pages
    }

    // The callback holds a pointer to this object, so the object must outlive the drawing; both
    // callers keep it as a local variable around the call.
    ReportPageStarted pageStarted()
    {
        return [this](int page) {
            // The replacement works on a copy, which keeps the placeholder for the next page:
            // "Printing page %p" becomes "Printing page 3".
            m_dialog.setLabelText(QString(m_text).replace(QLatin1String("%p"), QString::number(page)));
            // The bar counts finished pages: a report of three pages shows 0, 1 and 2. The window
            // goes away when this object is destroyed.
            m_dialog.setValue(page - 1);
        };
    }

private:
    QString m_text;
    QProgressDialog m_dialog;
};

// The printer is prepared before the dialog is created on it, so the preview opens with the
// report's page set-up. The paint handler may keep a reference to the report because exec returns
// only once the dialog has closed.
void showPreview(const ReportDocument &report, const QString &title, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    prepareReportPrinter(printer);
    printer.setDocName(title);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("ReportPreview"));
    preview.setWindowTitle(QStringLiteral("Report Preview"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&report](QPrinter *target) {
        // The preview's own printer always takes the drawing; it shows what was drawn.
        static_cast<void>(paintReport(report, *target));
    });
    preview.setWindowState(Qt::WindowMaximized);
    // The dialog fits the page to its width when it opens; the report shows at its real size, from
    // the top of its first page. The zoom goes through the dialog's own zoom box, so that the box
    // shows it and fitting to the width ends.
    QTimer::singleShot(0, &preview, [&preview] {
        auto *pages = preview.findChild<QPrintPreviewWidget *>();
        // The inner widgets are looked up by type; if the page widget is not found, the preview
        // just keeps its opening view.
        if (!pages)
            return;
        auto *zoomBox = preview.findChild<QComboBox *>();
        if (zoomBox && zoomBox->lineEdit()) {
            zoomBox->lineEdit()->setText(QStringLiteral("100%"));
            // Setting the text does not emit this signal, so it is emitted by hand to make the
            // dialog apply the zoom as if the user had typed it.
            emit zoomBox->lineEdit()->editingFinished();
        } else {
            pages->setZoomFactor(1.0);
        }
        if (auto *view = pages->findChild<QGraphicsView *>()) {
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
            view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
        }
    });
    preview.exec();
}

// The dialog works on this same printer object, so the user's choices are already in it when
// painting starts. The status window is created only after the dialog is accepted.
void printOnPrinter(const ReportDocument &report, const QString &title, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    prepareReportPrinter(printer);
    printer.setDocName(title);
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ReportStatus status(QStringLiteral("Printing page %p"), int(report.pages.size()), parent);
    if (!paintReport(report, printer, status.pageStarted()))
        throw CommandError(QStringLiteral("Stampanje izvestaja nije uspelo: ") + printer.printerName());
}

} // namespace

// The whole PDF is made in memory first, so a drawing failure is reported before the target file
// is touched.
void WriteReportPdf(const ReportDocument &report, const QString &title, const QString &fileName,
                    TemporaryList *temporaries, QWidget *statusParent)
{
    ReportStatus status(QStringLiteral("Generating page %p"), int(report.pages.size()), statusParent);
    const QString failed = QStringLiteral("Neuspelo snimanje izvestaja: ") + QDir::toNativeSeparators(fileName);
    const std::optional<QByteArray> pdf = reportPdf(report, title, status.pageStarted());
    if (!pdf)
        throw CommandError(failed);
    // An empty string means success; any other text is the reason and is added to the message on a
    // line of its own.
    const QString error = writeFileAtomically(fileName, *pdf, temporaries);
    if (!error.isEmpty())
        throw CommandError(failed + QLatin1Char('\r') + error);
}

QString RunReport(const ReportDocument &report, const QString &title, const QString &pdfFileName,
                  TemporaryList *temporaries, QWidget *parent)
{
    ReportOutputDialog options(pdfFileName, parent);
    if (options.exec() != QDialog::Accepted)
        return {};
    switch (options.destination()) {
    case ReportOutputDialog::Destination::Preview:
        showPreview(report, title, parent);
        break;
    case ReportOutputDialog::Destination::Printer:
        printOnPrinter(report, title, parent);
        break;
    case ReportOutputDialog::Destination::File:
        WriteReportPdf(report, title, options.fileName(), temporaries, parent);
        return options.fileName();
    }
    return {};
}

} // namespace pelu
