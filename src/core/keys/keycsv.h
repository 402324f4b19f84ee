#pragma once

#include "records.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace pelu {

// Key lists as CSV files, as spreadsheets read and write them: a header line KeyID;Group;Owner,
// UTF-8 with a byte-order mark, ";" between fields (a file may use ","), quotes as RFC 4180.

// One record of a CSV text: its fields and the line (from 1) it begins on.
struct CsvRecord
{
    int line = 0;
    QStringList fields;
    bool unterminatedQuote = false; // a quoted field ran to the end of the text
};

// The text of a file's bytes: UTF-8 after a byte-order mark, UTF-8 when the bytes are valid UTF-8,
// otherwise windows-1250.
QString DecodeCsvText(const QByteArray &bytes);
// The records of a text: fields split at the separator outside quotes, records at line ends (CR LF,
// LF or CR) outside quotes; a quoted field takes separators, line ends, blanks and doubled quotes as
// text, while spaces and tabs around a field outside quotes are dropped.
std::vector<CsvRecord> ParseCsv(QStringView text, QChar separator);

// An owner as it is written to a file: a text that a spreadsheet would take as a formula (it begins
// with =, +, - or @) is written after an apostrophe, which a spreadsheet shows as text; so is one
// that begins with an apostrophe, which a spreadsheet would take as that mark and drop. Reading
// takes one apostrophe away only before one of those, so that every owner comes back.
QString CsvOwnerText(const QString &owner);
QString OwnerFromCsvText(const QString &text);

// The whole file for the keys, in their order.
QByteArray KeyListCsv(const std::vector<KeyRecord> &keys);

} // namespace pelu
