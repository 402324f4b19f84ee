#pragma once

#include "reportdocument.h"
#include "writepreview.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace pelu {

// One change of the preview as a row of its table.
struct PreviewRow
{
    enum class Change { Setting, Added, Removed, Changed, NotWritten };
    Change change;
    QString place;  // the key table's place from 1; empty for a setting; "red N" of the list not written
    QString key;    // the key's identifier; for a setting, its name
    QString before; // "grupa 4, Ana", or a setting's value now; empty for a key added
    QString after;  // the same after the write; empty for a key removed
    bool operator==(const PreviewRow &) const = default;
};

// How a row of a kind of change is marked: its sign ("+", "-", "~", "!"), its name as a screen reader
// says it, and its colour (0xRRGGBB, light, for dark text).
struct ChangeMark
{
    QString sign;
    QString name;
    quint32 fill;
};
ChangeMark MarkOf(PreviewRow::Change change);

// The titles of the preview's columns, on screen and on paper: the sign, the place, the key, before, after.
QStringList PreviewHeadings();

// The preview's changes as rows: the settings first, then the keys by place, the rows of the list
// past the 512th last.
std::vector<PreviewRow> PreviewRows(const WritePreview &preview);

// The preview as a printed report on A4: a heading (the title, what is written into which device,
// when), the notes, then the rows in a ruled table, as many pages as they take.
ReportDocument PreviewReport(const WritePreview &preview, const QString &title, const QString &subject,
                             const QDateTime &madeAt);

} // namespace pelu
