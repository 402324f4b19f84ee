#pragma once

#include "records.h"
#include "reportdocument.h"

#include <QString>
#include <vector>

namespace pelu {

class ConfigStore;

// What the report of one configuration shows.
struct ConfigurationReportSource
{
    ConfigurationRecord configuration;
    std::vector<KeyRecord> keys; // in the key list's order
    QString printedAt;           // the time, three blanks and the date of printing
    QString timeFormat;          // the format of the durations' time of day
};

// The current configuration with the keys the key list shows, printed now, in the system's formats.
ConfigurationReportSource CurrentConfigurationReportSource(ConfigStore &store, const QDateTime &now);

// "Izvestaj_<name>.pdf", the name made portable: the proposed name of the report's PDF file.
QString DefaultReportFileName(const QString &configurationName);

// The report on A4 portrait: the title bar, the configuration's name, description (four lines at
// most) and settings on page 1, then the ruled key table, 43 rows on page 1 and 53 on each further
// page. Title in Arial 24 bold, everything else in Arial 9.
ReportDocument ConfigurationReport(const ConfigurationReportSource &source);

} // namespace pelu
