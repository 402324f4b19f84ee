// The report of a 512-key configuration laid out and written as a 10-page PDF file, against one second.
#include "benchreport.h"
#include "configurationreport.h"
#include "reportrun.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Times the whole way from configuration data to a PDF on disk: the source rows are made once,
// then each pass lays out a new document and writes it over the same file in a temporary folder.
// The page count and file size are checked after the last pass.
constexpr int Keys = 512;

pelu::ConfigurationReportSource reportSource()
{
    pelu::ConfigurationReportSource source{{.DeviceConfigID = QString::fromUtf8("Magacin Čačak"),
                                            .Memo = QStringLiteral("Ulaz\r\nsa dvorista"),
                                            .DeviceModel = QStringLiteral("PELU-20USB"),
                                            .MaxKeys = Keys,
                                            .Mode = 1,
                                            .OnTime = 655,
                                            .MinOffTime = 864000},
                                           {},
                                           QStringLiteral("12:34:56   31.01.2024"),
                                           QStringLiteral("H:mm:ss")};
    // Row 511 gets the ID F6-0000000001FF-01 and group 11; the differing owner numbers keep the
    // rows distinct.
    for (int n = 0; n < Keys; ++n)
        source.keys.push_back({.DeviceConfigID = source.configuration.DeviceConfigID,
                               .KeyID = QStringLiteral("F6-%1-01").arg(n, 12, 16, QLatin1Char('0')).toUpper(),
                               .Group = n % 100,
                               .Owner = QString::fromUtf8("Đorđe Šćepanović %1").arg(n)});
    return source;
}

void BM_ReportPdfOf512Keys(benchmark::State &state)
{
    const pelu::ConfigurationReportSource source = reportSource();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("izvestaj.pdf"));
    size_t pages = 0;
    for (auto _ : state) {
        // The layout is inside the loop on purpose, so its cost counts together with the writing.
        const pelu::ReportDocument report = pelu::ConfigurationReport(source);
        pelu::WriteReportPdf(report, QStringLiteral("Magacin"), file);
        pages = report.pages.size();
    }
    // Ten pages is what 512 keys fill in this layout; a change to Keys or to the report's row
    // height or margins may need a new number here.
    if (pages != 10 || QFile(file).size() == 0)
        state.SkipWithError("the report is not ten pages");
}

} // namespace

BENCHMARK(BM_ReportPdfOf512Keys)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    return pelu::bench::runAndReport(argc, argv, {{"report_pdf_512_keys", "BM_ReportPdfOf512Keys", "", 1000.0}});
}
