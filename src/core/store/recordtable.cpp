/*
 * Moves rows between a table and plain record structs, with an empty optional standing for a null
 * cell. A layout for each record type pairs field names with members, and the constructor looks
 * the names up once, so that later reads and writes go by position alone. Reads build their record
 * through recordFrom and writes take it apart through forEachValue, both walking the members in
 * layout order. The table's fields must therefore keep their places for as long as a RecordTable
 * is in use.
 */
#include "recordtable.h"

#include "commanderror.h"

#include <array>
#include <tuple>

namespace pelu {

namespace {

// Each record's fields: their names and members, in the same order.
template <typename Record> struct Layout;

// Positions are looked up from names but used by a member's place in the tuple. An entry added,
// removed or moved in one list needs the same change in the other, or values land in the wrong
// field.
template <> struct Layout<ConfigurationRecord>
{
    static constexpr std::array<QStringView, 7> names{u"DeviceConfigID", u"Memo",   u"DeviceModel", u"MaxKeys",
                                                      u"Mode",           u"OnTime", u"MinOffTime"};
    static constexpr auto members =
        std::make_tuple(&ConfigurationRecord::DeviceConfigID, &ConfigurationRecord::Memo,
                        &ConfigurationRecord::DeviceModel, &ConfigurationRecord::MaxKeys, &ConfigurationRecord::Mode,
                        &ConfigurationRecord::OnTime, &ConfigurationRecord::MinOffTime);
};

template <> struct Layout<KeyRecord>
{
    static constexpr std::array<QStringView, 4> names{u"DeviceConfigID", u"KeyID", u"Group", u"Owner"};
    static constexpr auto members =
        std::make_tuple(&KeyRecord::DeviceConfigID, &KeyRecord::KeyID, &KeyRecord::Group, &KeyRecord::Owner);
};

template <> struct Layout<RegisterRecord>
{
    static constexpr std::array<QStringView, 3> names{u"KeyID", u"Owner", u"Created"};
    static constexpr auto members =
        std::make_tuple(&RegisterRecord::KeyID, &RegisterRecord::Owner, &RegisterRecord::Created);
};

// The empty QVariant made from std::nullopt is null, so assign turns it back into std::nullopt.
template <typename T> QVariant toVariant(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// A null clears the member. A value that cannot be converted to T gives T's default instead: the
// text "abc" read into an int member becomes 0, not std::nullopt.
template <typename T> void assign(std::optional<T> &member, const QVariant &value)
{
    if (value.isNull())
        member.reset();
    else
        member = value.value<T>();
}

// A record from the values of its fields: valueOf(i) is the value of the record's field i.
template <typename Record, typename ValueOf> Record recordFrom(const ValueOf &valueOf)
{
    Record record;
    std::apply(
        [&](auto... members) {
            // The comma fold runs from left to right, so the counter stays in step with the
            // members.
            int field = 0;
            (assign(record.*members, valueOf(field++)), ...);
        },
        Layout<Record>::members);
    return record;
}

// Calls take(i, value) for each field i of the record.
template <typename Record, typename Take> void forEachValue(const Record &record, const Take &take)
{
    std::apply(
        [&](auto... members) {
            int field = 0;
            (take(field++, toVariant(record.*members)), ...);
        },
        Layout<Record>::members);
}

int requireField(const Table &table, QStringView name)
{
    const int position = table.fieldIndex(name);
    if (position < 0)
        throw CommandError(QStringLiteral("Field '%1' not found").arg(name));
    return position;
}

} // namespace

template <typename Record> std::span<const QStringView> recordFieldNames()
{
    return Layout<Record>::names;
}

template <typename Record>
RecordTable<Record>::RecordTable(Table &table, const QList<std::pair<QString, QVariant>> &fill) : m_table(table)
{
    // Entry i is the table position of the record's field i. A field the table lacks throws here,
    // before any row is touched.
    for (QStringView name : recordFieldNames<Record>())
        m_positions.push_back(requireField(table, name));
    // One cell per table field, null unless fill names it. This gives new rows their values in
    // columns the record does not have; if fill names a field twice, the later value wins.
    m_fill.resize(size_t(table.fields().size()));
    for (const auto &[name, value] : fill)
        m_fill[size_t(requireField(table, name))] = value;
}

template <typename Record> Record RecordTable<Record>::current() const
{
    return recordFrom<Record>([this](int field) { return m_table.value(m_positions[size_t(field)]); });
}

template <typename Record> Record RecordTable<Record>::at(int viewPosition) const
{
    return recordFrom<Record>(
        [this, viewPosition](int field) { return m_table.valueAt(viewPosition, m_positions[size_t(field)]); });
}

template <typename Record> std::vector<Record> RecordTable<Record>::rows() const
{
    std::vector<Record> records;
    records.reserve(size_t(m_table.recordCount()));
    // Goes by view position, so the records come out in the order of the view.
    for (int row = 0; row < m_table.recordCount(); ++row)
        records.push_back(at(row));
    return records;
}

// The row is indexed by table position, so it must have the field order of the table given to the
// constructor.
template <typename Record> Record RecordTable<Record>::of(RowView row) const
{
    return recordFrom<Record>([this, row](int field) { return row[size_t(m_positions[size_t(field)])]; });
}

template <typename Record> Record RecordTable<Record>::of(const RowValues &row) const
{
    return recordFrom<Record>([this, &row](int field) { return row[size_t(m_positions[size_t(field)])]; });
}

template <typename Record> void RecordTable<Record>::append(const Record &record)
{
    append(std::vector<Record>{record});
}

// Builds all rows as one flat list, row after row, and inserts them in one call. In a table of 6
// fields the second record starts at cell 6; if its Owner sits at position 5, the value goes to
// cell 11.
template <typename Record> void RecordTable<Record>::append(const std::vector<Record> &records)
{
    std::vector<QVariant> cells;
    cells.reserve(records.size() * m_fill.size());
    for (const Record &record : records) {
        const size_t start = cells.size();
        cells.insert(cells.end(), m_fill.begin(), m_fill.end());
        // Record values go over the fill, and an empty member does so too: it leaves null even
        // where fill had a value.
        forEachValue(record, [&](int field, QVariant value) {
            cells[start + size_t(m_positions[size_t(field)])] = std::move(value);
        });
    }
    m_table.insertRows(std::move(cells));
}

// Writes all members to the current row, so an empty one clears its field; fields outside the
// record keep their values, and the fill is not used. An edit or insert already under way is
// continued and posted.
template <typename Record> void RecordTable<Record>::postCurrent(const Record &record)
{
    if (m_table.state() == Table::State::Browse)
        m_table.edit();
    try {
        forEachValue(record,
                     [this](int field, const QVariant &value) { m_table.setValue(m_positions[size_t(field)], value); });
        m_table.post();
    } catch (...) {
        // Drops the half-written row so that the table does not stay in edit state. This also
        // discards changes the caller had made in the same edit before the call.
        m_table.cancel();
        throw;
    }
}

// The template bodies live in this source file, so other sources can link only against the types
// listed here. A new record type needs a Layout and an entry in both groups.
template class RecordTable<ConfigurationRecord>;
template class RecordTable<KeyRecord>;
template class RecordTable<RegisterRecord>;
template std::span<const QStringView> recordFieldNames<ConfigurationRecord>();
template std::span<const QStringView> recordFieldNames<KeyRecord>();
template std::span<const QStringView> recordFieldNames<RegisterRecord>();

} // namespace pelu
