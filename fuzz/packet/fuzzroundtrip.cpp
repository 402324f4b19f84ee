// Builds table content from arbitrary bytes the way the program does (append, edit, delete, merge;
// every value through setValue, texts of any UTF-16 code units, date-times as local, UTC or ISO
// text), then saves and loads it: whatever the table holds must come back unchanged. Run it under
// several time zones (TZ): a date-time must never depend on the zone.
#include "commanderror.h"
#include "datapacket.h"

#include <QDateTime>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

const QList<pelu::FieldDef> Fields = {
    {QStringLiteral("DeviceConfigID"), pelu::FieldType::String, 32},
    {QStringLiteral("Group"), pelu::FieldType::Word, 0},
    {QStringLiteral("OnTime"), pelu::FieldType::Integer, 0},
    {QStringLiteral("Memo"), pelu::FieldType::Memo, 128},
    {QStringLiteral("Created"), pelu::FieldType::DateTime, 0},
    {QStringLiteral("Owner"), pelu::FieldType::String, 5},
};

// Mostly ASCII, controls included, with any code unit now and then (surrogate halves too).
QString textFrom(FuzzedDataProvider &input)
{
    const size_t length = input.ConsumeIntegralInRange<size_t>(0, 40);
    QString text;
    for (size_t i = 0; i < length && input.remaining_bytes() > 0; ++i) {
        const auto unit = input.ConsumeIntegral<uint8_t>();
        text += QChar(unit < 0x80 ? char16_t(unit) : input.ConsumeIntegral<char16_t>());
    }
    return text;
}

QVariant dateTimeFrom(FuzzedDataProvider &input)
{
    // Years of summer time more often than not: most of their gaps and overlaps lie there.
    const int year =
        input.ConsumeBool() ? input.ConsumeIntegralInRange(1900, 2100) : input.ConsumeIntegralInRange(1, 9999);
    const int month = input.ConsumeIntegralInRange(1, 12);
    const QDate date(year, month, input.ConsumeIntegralInRange(1, QDate(year, month, 1).daysInMonth()));
    const QTime time(input.ConsumeIntegralInRange(0, 23), input.ConsumeIntegralInRange(0, 59),
                     input.ConsumeIntegralInRange(0, 59), input.ConsumeIntegralInRange(0, 999));
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return QDateTime(date, time); // local time, perhaps in a summer-time gap
    case 1:
        return QDateTime(date, time, Qt::UTC);
    case 2:
        return date;
    default:
        return date.toString(Qt::ISODate) + u'T' + time.toString(Qt::ISODateWithMs);
    }
}

QVariant valueFrom(FuzzedDataProvider &input, pelu::FieldType type)
{
    if (input.ConsumeIntegralInRange(0, 5) == 0)
        return {};
    switch (type) {
    case pelu::FieldType::String:
    case pelu::FieldType::Memo:
        return textFrom(input);
    case pelu::FieldType::Word:
        return input.ConsumeIntegralInRange(0, 65535);
    case pelu::FieldType::Integer:
        return input.ConsumeIntegral<int32_t>();
    case pelu::FieldType::DateTime:
        return dateTimeFrom(input);
    }
    return {};
}

void setValues(FuzzedDataProvider &input, pelu::Table &table)
{
    for (int field = 0; field < Fields.size(); ++field) {
        if (input.ConsumeBool())
            table.setValue(field, valueFrom(input, Fields.at(field).type));
    }
    table.post();
}

void fill(FuzzedDataProvider &input, pelu::Table &table)
{
    for (int step = 0; step < 64 && input.remaining_bytes() > 0; ++step) {
        switch (input.ConsumeIntegralInRange(0, 4)) {
        case 0:
        case 1:
            table.append();
            setValues(input, table);
            break;
        case 2:
            if (!table.isEmpty()) {
                table.moveTo(input.ConsumeIntegralInRange(0, table.recordCount() - 1));
                table.edit();
                setValues(input, table);
            }
            break;
        case 3:
            if (!table.isEmpty()) {
                table.moveTo(input.ConsumeIntegralInRange(0, table.recordCount() - 1));
                table.remove();
            }
            break;
        default:
            table.mergeChangeLog();
            break;
        }
    }
}

std::vector<QVariant> storedCells(const pelu::Table &table)
{
    std::vector<QVariant> cells;
    table.forEachStoredRow([&](pelu::RowView row, pelu::Table::RowChange) {
        const pelu::RowValues values = row.values();
        cells.insert(cells.end(), values.begin(), values.end());
    });
    return cells;
}

bool sameValue(const QVariant &left, const QVariant &right)
{
    if (left.isValid() != right.isValid() || left.typeId() != right.typeId())
        return false;
    if (left.typeId() == QMetaType::QDateTime) {
        const QDateTime a = left.toDateTime();
        const QDateTime b = right.toDateTime();
        return a.date() == b.date() && a.time() == b.time() && a.timeSpec() == b.timeSpec();
    }
    return left == right;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    pelu::Table table(QStringLiteral("cdsFuzz"), Fields);
    table.createDataSet();
    try {
        fill(input, table);
    } catch (const pelu::CommandError &) {
        std::abort(); // the table refused a value the program can give it
    }

    const QByteArray written = pelu::packetBytes(table);
    pelu::Table loaded(QStringLiteral("cdsFuzz"), Fields);
    try {
        pelu::loadPacket(loaded, written);
    } catch (const pelu::CommandError &) {
        std::abort(); // the writer wrote what its reader refuses
    }
    const std::vector<QVariant> before = storedCells(table);
    const std::vector<QVariant> after = storedCells(loaded);
    if (before.size() != after.size())
        std::abort();
    for (size_t at = 0; at < before.size(); ++at) {
        if (!sameValue(before[at], after[at]))
            std::abort(); // a value changed on its way through the file
    }
    table.mergeChangeLog();
    if (pelu::packetBytes(loaded) != pelu::packetBytes(table))
        std::abort();
    return 0;
}
