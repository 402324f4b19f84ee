#pragma once

#include "textpool.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <span>
#include <vector>

namespace pelu {

enum class FieldType { String, Word, Integer, Memo, DateTime };

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // the width of a String field; the declared size of a Memo field
    bool operator==(const FieldDef &other) const = default;
};

// One row's values in field order. A null QVariant is an empty field, distinct from an empty text
// or a zero. Strings and memos hold QString, Word and Integer hold int, DateTime holds QDateTime
// (as fieldvalue.h's storeText and wallClock give them).
using RowValues = std::vector<QVariant>;

// One stored value read in place, without a copy: valid until its columns change.
struct CellView
{
    bool null = true;
    QStringView text;  // of a String or Memo field
    qint64 number = 0; // of a Word or Integer field; of a DateTime field its milliseconds since 1970 UTC
};

// Rows of a field list stored by column, each column by its field's type: numbers as they are,
// date-times as milliseconds, texts as ids into the column's pool of distinct texts, and a null
// mark per value. Rows are numbered from 0 in the order they were added.
class TableColumns
{
public:
    TableColumns() = default;
    explicit TableColumns(const QList<FieldDef> &fields);

    size_t width() const { return m_columns.size(); }
    size_t rowCount() const { return m_rowCount; }
    // Drops every row and every text; the fields stay.
    void clear();
    // Adds rows with every value null at the end.
    void addRows(size_t count);
    // Adds a row of these values, each of its field's type, at the end.
    void appendRow(std::span<const CellView> row);
    // Adds rows of these values at the end, as appendRow one after the other would: cells holds
    // them row after row, each row in field order.
    void appendRows(std::span<const CellView> cells);
    // Adds every row of other, whose fields are of the same types, at the end; other is left empty.
    void append(TableColumns &&other);
    // Every row's values, row after row, each row in field order.
    std::vector<QVariant> cells() const;
    // True when every value is one that toFieldValue gives back unchanged for its field: texts
    // within their width, as the store holds them, numbers and date-times within their range.
    [[nodiscard]] bool holdsFieldValues(const QList<FieldDef> &fields) const;

    // A value as a QVariant of its field's type (null where the field is empty).
    QVariant value(size_t row, size_t field) const;
    RowValues values(size_t row) const;
    // value: of the field's type, or null.
    void setValue(size_t row, size_t field, const QVariant &value);
    void setValues(size_t row, const RowValues &values);
    // Sets the values of rows from firstRow on: values holds them row after row, each row in field
    // order, each of its field's type or null.
    void setRows(size_t firstRow, std::span<const QVariant> values);
    // Makes every value of the row null.
    void clearRow(size_t row);

    CellView cell(size_t row, size_t field) const;
    // Ask for a row's values to come from memory ahead of their use, for walks in an order other
    // than the rows': each stage once the one before it is in (a few rows apart): the stored values,
    // where their texts lie, the texts' code units.
    void prefetchValues(size_t row) const;
    void prefetchTextPlaces(size_t row) const;
    void prefetchTextUnits(size_t row) const;
    // The id of a String or Memo value in its column's pool: equal ids are equal texts.
    TextPool::Id textId(size_t row, size_t field) const { return m_columns[field].words[row]; }
    // Typed stores, for readers that made the value of its field's type already.
    void setText(size_t row, size_t field, QStringView text);
    void setNumber(size_t row, size_t field, qint64 number);

    // Orders two rows by one field: nulls first, numbers and date-times by value, texts by their
    // UTF-16 code units. Negative, zero or positive.
    int compare(size_t left, size_t right, size_t field) const;
    // A number that orders the field's values as compare does where two numbers differ: a number's
    // or a date-time's value, a text's first four code units. Nulls are told apart by the cell.
    quint64 sortHead(size_t row, size_t field) const;
    // Every row's place among the distinct values of the field, in the order compare gives: 0 for
    // null, equal values alike, from 1 on. Returns the number of places, 0 included. Rows that
    // alive does not mark are left out of the order and get any place.
    size_t rank(size_t field, const std::vector<char> &alive, std::vector<quint32> &places) const;

private:
    struct Column
    {
        FieldType type = FieldType::String;
        std::vector<quint32> words;  // String and Memo: the text's id; Word and Integer: the number
        std::vector<qint64> moments; // DateTime
        std::vector<bool> nulls;     // Word, Integer and DateTime: the value is null
        TextPool texts;
    };

    static bool isText(const Column &column)
    {
        return column.type == FieldType::String || column.type == FieldType::Memo;
    }
    // Sets the values of rows from firstRow on: cells holds them row after row.
    void setCells(size_t firstRow, std::span<const CellView> cells);

    std::vector<Column> m_columns;
    size_t m_rowCount = 0;
};

inline CellView TableColumns::cell(size_t row, size_t field) const
{
    const Column &column = m_columns[field];
    if (isText(column))
        return {column.words[row] == TextPool::NoText, column.texts.text(column.words[row]), 0};
    return {bool(column.nulls[row]),
            {},
            column.type == FieldType::DateTime ? column.moments[row] : qint64(qint32(column.words[row]))};
}

// Rows added at the end of columns a batch at a time, for a reader whose values last only until its
// next row: each row's texts are copied aside, and a batch goes in with appendRows, which looks the
// texts of many rows up in their pools at once instead of waiting on memory for each new one. The
// rows are in the columns once flush is called.
class BatchedRows
{
public:
    explicit BatchedRows(TableColumns &columns) : m_columns(columns) {}

    void append(std::span<const CellView> row);
    void flush();

private:
    static constexpr size_t RowsPerBatch = 256;

    TableColumns &m_columns;
    std::vector<CellView> m_cells;   // row after row; a text's view is made at flush
    std::vector<qsizetype> m_textAt; // per cell, where its text starts in m_units
    std::vector<char16_t> m_units;
};

// One stored row, read in place: valid until the table changes.
class RowView
{
public:
    RowView(const TableColumns &columns, size_t row) : m_columns(&columns), m_row(row) {}

    size_t size() const { return m_columns->width(); }
    // The row's id in its table (see TableObserver).
    size_t rowId() const { return m_row; }
    // The value as a QVariant of its field's type, null where the field is empty.
    QVariant operator[](size_t field) const { return m_columns->value(m_row, field); }
    CellView cell(size_t field) const { return m_columns->cell(m_row, field); }
    bool isNull(size_t field) const { return cell(field).null; }
    // A String or Memo value without a copy; empty for null.
    QStringView text(size_t field) const { return cell(field).text; }
    TextPool::Id textId(size_t field) const { return m_columns->textId(m_row, field); }
    RowValues values() const { return m_columns->values(m_row); }

private:
    const TableColumns *m_columns;
    size_t m_row;
};

} // namespace pelu
