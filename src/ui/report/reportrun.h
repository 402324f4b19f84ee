#pragma once

#include "reportdocument.h"

#include <QString>

class QWidget;

namespace pelu {

class TemporaryList;

// Sends the report where the user chooses in "Output Options": to the preview ("Report Preview",
// maximised at 100 %, from which it can be printed), to a printer through the system's print
// dialog, or to a PDF file; the last two show the page in "Report Status". title names the
// document for the printer and in the PDF. Throws CommandError when printing or writing the file
// fails; a failed file leaves no partial file behind. The PDF's temporary is listed in temporaries
// while it exists (when given), so that a start after a kill removes it. The PDF file written, empty
// for the other ways out.
[[nodiscard]] QString RunReport(const ReportDocument &report, const QString &title, const QString &pdfFileName,
                                TemporaryList *temporaries, QWidget *parent);

// Writes the report as a PDF file, replacing the file in one step. Throws CommandError on failure.
void WriteReportPdf(const ReportDocument &report, const QString &title, const QString &fileName,
                    TemporaryList *temporaries = nullptr, QWidget *statusParent = nullptr);

} // namespace pelu
