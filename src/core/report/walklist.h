#pragma once

#include "reportdocument.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace pelu {

// One door of the walk list: the device there, the configuration it is to get and what changes.
struct WalkListDoor
{
    QString device;
    QString configuration;
    QString change;
};

// The title of the walk list, in the PDF and for the printer.
QString WalkListTitle();

// The doors still to visit on A4 portrait, a ruled row each with a box to tick, as many pages as
// they take; the heading says when the list was made and how many doors it holds.
ReportDocument WalkList(const std::vector<WalkListDoor> &doors, const QDateTime &madeAt);

} // namespace pelu
