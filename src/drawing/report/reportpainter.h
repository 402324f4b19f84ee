#pragma once

#include "reportdocument.h"

#include <QByteArray>
#include <functional>
#include <optional>

class QPagedPaintDevice;

namespace pelu {

// Called before each page is drawn, with its number from 1.
using ReportPageStarted = std::function<void(int page)>;

// Draws the report's pages on the device, one page of it each, millimetres from the paper's top-left
// corner (the device has no margins). Arial where it is installed, else its metric twin
// Liberation Sans. False when the device cannot be drawn on (a printer that cannot start).
[[nodiscard]] bool paintReport(const ReportDocument &report, QPagedPaintDevice &device,
                               const ReportPageStarted &pageStarted = {});

// The report as a PDF file's bytes, A4 portrait, with the text searchable; nothing when the PDF
// could not be drawn.
[[nodiscard]] std::optional<QByteArray> reportPdf(const ReportDocument &report, const QString &title,
                                                  const ReportPageStarted &pageStarted = {});

} // namespace pelu
