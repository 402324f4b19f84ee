#pragma once

#include "tablecolumns.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace pelu {

class TableObserver;

// The in-memory table the store is built on: named typed fields, a current row, a filtered and
// ordered view, editing through a one-row buffer, a change log with undo, and suspension of view
// updates. All navigation works on the view (the rows that pass the filter, in index order).
class Table : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Insert, Edit };

    explicit Table(QString name, QList<FieldDef> fields = {}, QObject *parent = nullptr);
    ~Table() override;

    const QString &name() const;

    // Structure. The field list can only be changed while the table is closed.
    void setFields(QList<FieldDef> fields);
    const QList<FieldDef> &fields() const;
    int fieldIndex(QStringView fieldName) const; // -1 when the table has no such field

    // Opening and closing. createDataSet opens the table empty; close drops every row and the log.
    void createDataSet();
    void close();
    bool isActive() const;
    State state() const;
    // Removes every row and the change log; the table stays open. Nothing to do on a closed table.
    void emptyDataSet();

    // Rows in one step (data packet loading): the values of whole rows one after the other, each row
    // in field order, every value already of its field's type. Appended after the existing rows, no
    // change log entry.
    void appendRows(std::vector<QVariant> cells);
    // Rows in one step as appendRows, the values given by column, each of its field's type.
    void appendRows(TableColumns rows);
    // Rows in one step (values laid out as for appendRows) as append, setValue of every field and
    // post would add them one by one: the values are converted to the fields' types, each row is an
    // insert in the change log, and the current row is where the last post would leave it. Throws
    // CommandError before adding any row when a value does not convert. Views are told once.
    // Nothing to do for no rows.
    void insertRows(std::vector<QVariant> cells);
    // Rows in one step as insertRows, the values given by column with the same fields.
    void insertRows(TableColumns rows);

    // Navigation over the view.
    int recordCount() const;
    bool isEmpty() const;
    void first();
    void last();
    void next(); // past the last row sets eof()
    void prior();
    bool eof() const;
    bool bof() const;
    int recNo() const; // the current row's position in the view, -1 when the view is empty
    void moveTo(int viewPosition);
    // Makes the row with this id (see TableObserver) current; false when the view does not show it.
    [[nodiscard]] bool moveToRow(int rowId);

    // Values of the current row (of the edit buffer while inserting or editing). Throws CommandError
    // for an unknown field, for a value that does not convert to the field's type and for setValue
    // outside Insert or Edit. A String value longer than the field's width is cut to the width.
    QVariant value(QStringView fieldName) const;
    QVariant value(int field) const;
    void setValue(QStringView fieldName, const QVariant &value);
    void setValue(int field, const QVariant &value);

    // Values of any view row without moving the current row (for grids and writers).
    QVariant valueAt(int viewPosition, int field) const;

    // Appends to values the values of every view row in view order, row after row, one for each
    // entry of fields: the value of that field, or where the entry is -1 the same entry of fill
    // (for copying rows into another table).
    void appendViewValues(const std::vector<int> &fields, const RowValues &fill, std::vector<QVariant> &values) const;

    // Every view row in view order, without a copy (for writing rows of this table elsewhere).
    void forEachViewRow(const std::function<void(RowView)> &visit) const;
    // The stored row with this id (RowView::rowId), deleted or not, which must be one of this table's rows.
    RowView storedRow(int rowId) const;
    // The id the next row added gets; the ids below it are the stored rows'.
    int nextRowId() const;
    // True when the row with this id exists and was not deleted.
    [[nodiscard]] bool isLiveRow(int rowId) const;

    // Every stored row, in the order rows were added, whatever the filter and the index (for the
    // packet writer), with the kind of change the log holds for it.
    enum class RowChange { None, Inserted, Modified };
    void forEachStoredRow(const std::function<void(RowView, RowChange)> &visit) const;
    // The number of rows forEachStoredRow visits.
    qint64 storedRowCount() const;
    // True when some stored row passes the filter expression, compared as the table's filter
    // compares, whatever the filter and the view of the moment. Throws CommandError as setFilter does.
    [[nodiscard]] bool anyStoredRowMatches(const QString &expression) const;
    // Every stored row in index order, whatever the filter (look-ups across the whole table that
    // need the rows' order, such as a key's place in its configuration's list).
    void forEachIndexedRow(const std::function<void(RowView)> &visit) const;

    // Editing. append starts a new empty row (Insert), edit copies the current row (Edit); post
    // stores the buffer and logs the change, cancel drops it. remove deletes the current row; the
    // next row becomes current, or the previous one when the deleted row was the last.
    void append();
    void edit();
    void post();
    void cancel();
    void remove();
    // Deletes every row of the view in view order, as remove from the first row until the view is
    // empty would: each row is one entry in the change log. Views are told once.
    void removeViewRows();
    // Deletes the stored rows with these ids in this order, each one entry in the change log, in one
    // pass over the order and one view update (a bulk delete made again). Throws CommandError before
    // deleting any when an id names no row that exists or comes twice.
    void removeRows(std::span<const int> rowIds);

    // Filter: "Field = 'text'" terms joined by " and ", a field may be written [Field], a quote
    // inside the text is doubled, a trailing "*" in the text makes it a prefix match. A null value
    // compares as the empty text; numbers compare by their decimal text. Throws CommandError for an
    // expression it cannot parse or that names an unknown field. A change of the filter that
    // changes the view makes the first row current.
    void setFilter(const QString &expression);
    const QString &filter() const;
    void setFiltered(bool on);
    bool isFiltered() const;
    void setCaseInsensitiveFilter(bool on);

    // Index: "Field1; Field2; ..." ascending and stable; empty means the order rows were added in.
    // Nulls sort first, numbers by value, texts by their UTF-16 code units. The current row stays current.
    void setIndexFieldNames(const QString &fieldNames);
    const QString &indexFieldNames() const;

    // Change log: every post of an insert or an edit and every remove is one entry.
    int changeCount() const;
    // Names one entry of the log for as long as the log holds it; 0 names none.
    using ChangeId = quint64;
    ChangeId lastChangeId() const;
    enum class ChangeKind { Insert, Delete, Edit };
    struct Change
    {
        ChangeKind kind;
        RowValues before; // the deleted row, or the values before an edit; empty for an insert
        int rowId = -1;   // the row concerned (see TableObserver)
    };
    // Deletes every stored row that `which` accepts, whatever the filter, each as one delete of the
    // change log, with one view update; the ids of those entries, oldest first. The current row
    // stays current unless it was deleted.
    [[nodiscard]] std::vector<ChangeId> removeStoredRows(const std::function<bool(RowView)> &which);
    // The entry as the log holds it; nothing when the log does not hold it (any more).
    std::optional<Change> change(ChangeId id) const;
    // Takes back the newest entry: an insert is removed, a deleted row comes back at its place, an
    // edit gets its old values back. With followChange the row concerned becomes current when the
    // view shows it. False when the log is empty.
    [[nodiscard]] bool undoLastChange(bool followChange = true);
    // Takes back one entry whether or not it is the newest, as undoLastChange would. An edit of a
    // row that later entries edited again gives back only the fields it changed that those did not
    // change again, and those entries no longer hold its change. An insert or an edit of a row that
    // a later entry deleted leaves nothing to take back; the entry is dropped.
    // False when the log does not hold the entry.
    [[nodiscard]] bool undoChange(ChangeId id, bool followChange = true);
    // Accepts every logged change; the log becomes empty.
    void mergeChangeLog();

    // Suspension of view updates: while disabled no signal is sent; enabling sends one reset.
    // The calls nest.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

    // Exchanges the stored rows, the change log, the filter, the index and the current row with
    // another table of the same fields (a store loaded again takes back changes made on this one);
    // each table keeps its observer and its suspension of view updates, and views are told once.
    void swapContents(Table &other);

    // The one observer told of every change of the stored rows and of the change log; nullptr for
    // none. Not owned.
    void setObserver(TableObserver *observer);

    // A number that grows with every change of the stored rows (also a load, an undo, emptying the
    // table or swapping its contents), for lookups kept beside the table: the same number again
    // means the same rows.
    quint64 revision() const;

signals:
    // The view changed as a whole (rows, values, filter or order): grids reset.
    void viewReset();
    // The current row moved to another row (also after a reset that moved it).
    void currentChanged();

private:
    // Adds rows whose values are of their fields' types: storeRows puts them after the existing
    // rows; cells: the same values row after row, for the observer. As a load, no change log entry:
    void addLoadedRows(std::span<const QVariant> cells, const std::function<void()> &storeRows);
    // as inserts, one change log entry each.
    void insertFieldValues(std::span<const QVariant> cells, const std::function<void()> &storeRows);
    // Deletes live rows, each at most once, as removeRows does.
    void removeLiveRows(std::span<const int> rowIds);
    // Sends viewReset when the view changed and currentChanged when the current row is another one
    // than previousRowId, unless view updates are suspended.
    void notify(bool viewChanged, int previousRowId);

    struct Impl;
    std::unique_ptr<Impl> d;
};

// A filter term's text in quotes with each quote inside doubled: O'Brien gives 'O''Brien'.
QString quotedFilterValue(const QString &text);

} // namespace pelu
