#include "table.h"

#include "commanderror.h"
#include "fieldvalue.h"
#include "filterexpression.h"
#include "longwork.h"
#include "tableobserver.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <unordered_map>

namespace pelu {

namespace {

// Rows added in one step are sorted among themselves and merged in while they are fewer than this
// share of the table; more are sorted with the rest, which is faster than comparing row by row.
constexpr size_t kFewRowsShare = 16;

// Room for more elements that grows by at least half, so that adding a few at a time does not copy
// every element each time.
template <typename T> void reserveGrowing(std::vector<T> &elements, size_t needed)
{
    if (needed > elements.capacity())
        elements.reserve(std::max(needed, elements.capacity() + elements.capacity() / 2));
}

} // namespace

// Rows are stored once and never move: a row's id is its place in the columns. A deleted row keeps its id and its
// values until the change log is merged, so the log names it by id alone and undo brings it back where it was. The
// index order is a permutation of the live ids, sorted by the index fields and then by id; the view is the part of it
// that passes the filter, in the same order.
struct Table::Impl
{
    // One change. The values an edit replaced are kept apart, by the entry's id, so that the many
    // inserts of a load and the many deletes of a configuration take little room.
    struct LogEntry
    {
        ChangeId id;
        int rowId;
        ChangeKind kind;
    };

    QString name;
    QList<FieldDef> fields;
    State state = State::Inactive;

    TableColumns columns;   // every row id's values
    std::vector<char> live; // per row id: the row exists, it was not deleted
    std::vector<int> order;
    std::vector<int> view;

    QString filterText;
    FilterExpression filter;
    bool filtered = false;
    Qt::CaseSensitivity sensitivity = Qt::CaseSensitive;

    QString indexText;
    std::vector<int> indexFields;

    int position = -1; // in the view
    bool eof = true;
    bool bof = true;

    RowValues buffer;
    int editedRowId = -1;

    std::vector<LogEntry> log;                            // ids rising from the oldest entry to the newest
    std::unordered_map<ChangeId, RowValues> loggedValues; // the values before an edit
    ChangeId lastId = 0;
    quint64 revision = 0;
    int disableDepth = 0;
    TableObserver *observer = nullptr;

    void logChange(ChangeKind kind, int rowId) { log.push_back({++lastId, rowId, kind}); }

    void logEdit(int rowId, RowValues before)
    {
        logChange(ChangeKind::Edit, rowId);
        loggedValues.emplace(lastId, std::move(before));
    }

    std::vector<LogEntry>::iterator findChange(ChangeId id)
    {
        const auto found = std::lower_bound(log.begin(), log.end(), id,
                                            [](const LogEntry &entry, ChangeId wanted) { return entry.id < wanted; });
        return found != log.end() && found->id == id ? found : log.end();
    }

    // The row as it would be had the edit that gave it before never been made, while the later
    // edits of the row (from later on in the log) stay: each field the edit changed goes back
    // unless a later edit changed it again, and the later edits' values before them lose the
    // edit's change too, so that taking one of them back never brings it back.
    RowValues valuesWithoutEdit(std::vector<LogEntry>::const_iterator later, int rowId, const RowValues &before)
    {
        std::vector<RowValues *> laterBefore;
        for (; later != log.end(); ++later) {
            if (later->rowId == rowId && later->kind == ChangeKind::Edit)
                laterBefore.push_back(&loggedValues.at(later->id));
        }
        if (laterBefore.empty())
            return before;
        RowValues current = valuesOf(rowId);
        const RowValues &after = *laterBefore.front();
        for (size_t field = 0; field < width(); ++field) {
            if (before[field] == after[field])
                continue;
            bool changedAgain = false;
            for (size_t k = 0; k < laterBefore.size() && !changedAgain; ++k) {
                const QVariant &afterLater = k + 1 < laterBefore.size() ? (*laterBefore[k + 1])[field] : current[field];
                changedAgain = (*laterBefore[k])[field] != afterLater;
                (*laterBefore[k])[field] = before[field];
            }
            if (!changedAgain)
                current[field] = before[field];
        }
        return current;
    }

    bool filterActive() const { return filtered && !filter.isEmpty(); }
    size_t width() const { return size_t(fields.size()); }
    size_t rowCount() const { return live.size(); }
    bool isLive(int rowId) const { return rowId >= 0 && size_t(rowId) < live.size() && live[size_t(rowId)]; }
    RowView rowOf(int rowId) const { return RowView(columns, size_t(rowId)); }
    RowValues valuesOf(int rowId) const { return columns.values(size_t(rowId)); }

    // Stores the values at the row id: a new row at the end or the row that undo brings back.
    void store(int rowId, const RowValues &values)
    {
        if (size_t(rowId) == rowCount()) {
            columns.addRows(1);
            live.push_back(0);
        }
        columns.setValues(size_t(rowId), values);
        live[size_t(rowId)] = 1;
        ++revision;
    }

    // Takes the values out of a row, which then counts as deleted.
    RowValues takeValues(int rowId)
    {
        RowValues values = valuesOf(rowId);
        dropValues(rowId);
        return values;
    }

    void dropValues(int rowId)
    {
        columns.clearRow(size_t(rowId));
        live[size_t(rowId)] = 0;
        ++revision;
    }

    // A deleted row keeps its values for the change log and for undo.
    void markDeleted(int rowId)
    {
        live[size_t(rowId)] = 0;
        ++revision;
    }

    void markLive(int rowId)
    {
        live[size_t(rowId)] = 1;
        ++revision;
    }

    bool passes(int rowId) const { return !filterActive() || filter.matches(rowOf(rowId), sensitivity); }
    int currentRowId() const { return position >= 0 && size_t(position) < view.size() ? view[size_t(position)] : -1; }

    bool less(int a, int b) const
    {
        for (int field : indexFields) {
            const int result = columns.compare(size_t(a), size_t(b), size_t(field));
            if (result != 0)
                return result < 0;
        }
        return a < b;
    }

    auto lessById() const
    {
        return [this](int a, int b) { return less(a, b); };
    }

    // Position of the row in a sorted id list, or where it would go.
    size_t placeIn(const std::vector<int> &ids, int rowId) const
    {
        if (indexFields.empty())
            return size_t(std::lower_bound(ids.begin(), ids.end(), rowId) - ids.begin());
        return size_t(std::lower_bound(ids.begin(), ids.end(), rowId, lessById()) - ids.begin());
    }

    // Puts the ids, sorted as the list is, into the sorted list from its end: each finds its place by
    // a binary search and the ids after it move up in one block, so a few rows added among many cost
    // a few searches and one pass of moves, never a comparison per listed row.
    void mergeSorted(std::vector<int> &ids, const std::vector<int> &added) const
    {
        size_t kept = ids.size();
        size_t taken = added.size();
        ids.resize(kept + taken);
        while (taken > 0) {
            const int rowId = added[--taken];
            const auto end = ids.begin() + qsizetype(kept);
            const auto place = std::upper_bound(ids.begin(), end, rowId, lessById());
            std::move_backward(place, end, end + qsizetype(taken) + 1);
            kept = size_t(place - ids.begin());
            ids[kept + taken] = rowId;
        }
    }

    // Puts the new rows firstId..endId-1, the highest ids, into the order and the view.
    void linkNew(int firstId, int endId)
    {
        std::vector<int> added(size_t(endId - firstId));
        std::iota(added.begin(), added.end(), firstId);
        if (!indexFields.empty())
            std::stable_sort(added.begin(), added.end(), lessById());
        mergeSorted(order, added);
        std::erase_if(added, [this](int id) { return !passes(id); });
        mergeSorted(view, added);
    }

    void insertSorted(std::vector<int> &ids, int rowId) const
    {
        if (ids.empty() || less(ids.back(), rowId))
            ids.push_back(rowId);
        else
            ids.insert(ids.begin() + qsizetype(placeIn(ids, rowId)), rowId);
    }

    // Removes the row from a sorted id list; its position, or -1 when the list did not hold it.
    int eraseSorted(std::vector<int> &ids, int rowId) const
    {
        const size_t place = placeIn(ids, rowId);
        if (place >= ids.size() || ids[place] != rowId)
            return -1;
        ids.erase(ids.begin() + qsizetype(place));
        return int(place);
    }

    int viewPositionOf(int rowId) const
    {
        if (!isLive(rowId))
            return -1;
        const size_t place = placeIn(view, rowId);
        return place < view.size() && view[place] == rowId ? int(place) : -1;
    }

    // Puts a row with its values in place into the order and the view; its view position or -1.
    int link(int rowId)
    {
        insertSorted(order, rowId);
        if (!passes(rowId))
            return -1;
        insertSorted(view, rowId);
        return viewPositionOf(rowId);
    }

    // Takes a row out of the order and the view; its former view position or -1.
    int unlink(int rowId)
    {
        eraseSorted(order, rowId);
        return eraseSorted(view, rowId);
    }

    // The live ids sorted by the index fields, ties by id. The fields before the last sort by the
    // places of their values, with one stable counting sort each from the last of them to the first;
    // the runs of rows that those leave equal (few rows each, as a rule) then sort by the last field.
    void sortOrder()
    {
        order.clear();
        order.reserve(rowCount());
        for (size_t id = 0; id < rowCount(); ++id) {
            if (live[id])
                order.push_back(int(id));
        }
        if (indexFields.empty())
            return;
        std::vector<std::vector<quint32>> places(indexFields.size() - 1);
        std::vector<int> sorted(order.size());
        std::vector<size_t> start;
        for (size_t k = places.size(); k-- > 0;) {
            const std::vector<quint32> &place = places[k];
            start.assign(columns.rank(size_t(indexFields[k]), live, places[k]) + 1, 0);
            for (int id : order)
                ++start[place[size_t(id)] + 1];
            std::partial_sum(start.begin(), start.end(), start.begin());
            for (int id : order)
                sorted[start[place[size_t(id)]]++] = id;
            order.swap(sorted);
        }
        const auto sameLeadingPlaces = [&places](int a, int b) {
            return std::all_of(places.begin(), places.end(), [a, b](const std::vector<quint32> &place) {
                return place[size_t(a)] == place[size_t(b)];
            });
        };
        // The last field's values as numbers that settle most comparisons, taken in the order of
        // the rows' memory; a run sorts by them and reaches the values only where two tie.
        const size_t lastField = size_t(indexFields.back());
        struct Headed
        {
            quint64 head;
            int id;
            bool null;
        };
        std::vector<Headed> heads(rowCount());
        for (size_t id = 0; id < rowCount(); ++id) {
            if (live[id])
                heads[id] = {columns.sortHead(id, lastField), int(id), columns.cell(id, lastField).null};
        }
        const auto byLastField = [this, lastField](const Headed &a, const Headed &b) {
            if (a.null != b.null)
                return a.null;
            if (a.head != b.head)
                return a.head < b.head;
            const int result = a.null ? 0 : columns.compare(size_t(a.id), size_t(b.id), lastField);
            return result != 0 ? result < 0 : a.id < b.id;
        };
        std::vector<Headed> run;
        for (size_t runStart = 0; runStart < order.size();) {
            size_t runEnd = runStart + 1;
            while (runEnd < order.size() && sameLeadingPlaces(order[runStart], order[runEnd]))
                ++runEnd;
            if (runEnd - runStart > 1) {
                run.clear();
                for (size_t at = runStart; at < runEnd; ++at)
                    run.push_back(heads[size_t(order[at])]);
                std::sort(run.begin(), run.end(), byLastField);
                for (size_t at = runStart; at < runEnd; ++at)
                    order[at] = run[at - runStart].id;
            }
            runStart = runEnd;
        }
    }

    // Sorts and filters everything again; the given row stays current when the view shows it.
    void resort(int currentRow)
    {
        sortOrder();
        rebuildView();
        const int kept = viewPositionOf(currentRow);
        if (kept >= 0)
            settle(kept, kept);
        else
            moveToFirst();
    }

    void rebuildView()
    {
        if (!filterActive()) {
            view = order;
            return;
        }
        // Rows are tested in the order of their memory, then taken in index order: walking the
        // index order through the values would miss the cache on almost every row.
        std::vector<char> passes(rowCount(), 0);
        for (size_t id = 0; id < rowCount(); ++id)
            passes[id] = live[id] && filter.matches(rowOf(int(id)), sensitivity);
        view.clear();
        for (int id : order) {
            if (passes[size_t(id)])
                view.push_back(id);
        }
    }

    void moveToFirst()
    {
        position = view.empty() ? -1 : 0;
        bof = true;
        eof = view.empty();
    }

    // After a change: the given view position when there is one, otherwise the nearest row to
    // where the current row was.
    void settle(int preferred, int former)
    {
        if (view.empty()) {
            position = -1;
            eof = bof = true;
            return;
        }
        position = preferred >= 0 ? preferred : std::clamp(former, 0, int(view.size()) - 1);
        eof = bof = false;
    }

    void clearRows()
    {
        columns = TableColumns(fields);
        live.clear();
        order.clear();
        view.clear();
        log.clear();
        loggedValues.clear();
        buffer.clear();
        editedRowId = -1;
        position = -1;
        eof = bof = true;
        ++revision;
    }

    void requireWholeRows(const std::vector<QVariant> &values) const
    {
        if (values.size() % width() != 0)
            throw CommandError(QStringLiteral("A row for %1 needs %2 values").arg(name).arg(width()));
    }

    // New rows after the existing ones, given as whole rows of values, each of its field's type.
    void appendValues(std::span<const QVariant> values)
    {
        ++revision;
        const size_t first = rowCount();
        const size_t added = values.size() / width();
        live.resize(first + added, 1);
        columns.addRows(added);
        columns.setRows(first, values);
    }

    // New rows after the existing ones.
    void appendColumns(TableColumns rows)
    {
        ++revision;
        live.resize(live.size() + rows.rowCount(), 1);
        columns.append(std::move(rows));
    }

    int fieldIndex(QStringView fieldName) const
    {
        for (int i = 0; i < fields.size(); ++i) {
            if (fields.at(i).name.compare(fieldName, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    int requireField(QStringView fieldName) const
    {
        const int field = fieldIndex(fieldName);
        if (field < 0)
            throw CommandError(QStringLiteral("Field '%1' not found").arg(fieldName));
        return field;
    }

    void requireFieldIndex(int field) const
    {
        if (field < 0 || field >= fields.size())
            throw CommandError(QStringLiteral("Field number %1 not found in %2").arg(field).arg(name));
    }

    bool editing() const { return state == State::Insert || state == State::Edit; }

    void leaveEditing()
    {
        buffer.clear();
        editedRowId = -1;
        state = State::Browse;
    }

    int requireCurrentRow(const char *purpose) const
    {
        const int rowId = currentRowId();
        if (rowId < 0)
            throw CommandError(QStringLiteral("Table %1 has no current row to %2").arg(name, QLatin1String(purpose)));
        return rowId;
    }

    void requireActive() const
    {
        if (state == State::Inactive)
            throw CommandError(QStringLiteral("Table %1 is not open").arg(name));
    }
};

Table::Table(QString name, QList<FieldDef> fields, QObject *parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->name = std::move(name);
    d->fields = std::move(fields);
    setObjectName(d->name);
}

Table::~Table() = default;

const QString &Table::name() const
{
    return d->name;
}

void Table::setFields(QList<FieldDef> fields)
{
    if (isActive())
        throw CommandError(QStringLiteral("Cannot change the fields of %1 while it is open").arg(d->name));
    d->fields = std::move(fields);
    d->indexFields.clear();
    d->indexText.clear();
    d->filter = {};
    d->filterText.clear();
}

const QList<FieldDef> &Table::fields() const
{
    return d->fields;
}

int Table::fieldIndex(QStringView fieldName) const
{
    return d->fieldIndex(fieldName);
}

void Table::createDataSet()
{
    if (isActive())
        throw CommandError(QStringLiteral("Table %1 is already open").arg(d->name));
    if (d->fields.isEmpty())
        throw CommandError(QStringLiteral("Table %1 has no fields").arg(d->name));
    d->clearRows();
    d->state = State::Browse;
    if (d->observer)
        d->observer->rowsCleared();
    notify(true, -1);
}

void Table::close()
{
    const int previous = d->currentRowId();
    d->clearRows();
    d->state = State::Inactive;
    if (d->observer)
        d->observer->rowsCleared();
    notify(true, previous);
}

bool Table::isActive() const
{
    return d->state != State::Inactive;
}

Table::State Table::state() const
{
    return d->state;
}

void Table::emptyDataSet()
{
    if (!isActive())
        return;
    const int previous = d->currentRowId();
    d->clearRows();
    d->state = State::Browse;
    if (d->observer)
        d->observer->rowsCleared();
    notify(true, previous);
}

void Table::appendRows(std::vector<QVariant> cells)
{
    d->requireActive();
    d->requireWholeRows(cells);
    addLoadedRows(cells, [&] { d->appendValues(cells); });
}

void Table::appendRows(TableColumns rows)
{
    d->requireActive();
    const std::vector<QVariant> cells = d->observer ? rows.cells() : std::vector<QVariant>();
    addLoadedRows(cells, [&] { d->appendColumns(std::move(rows)); });
}

void Table::addLoadedRows(std::span<const QVariant> cells, const std::function<void()> &storeRows)
{
    post();
    const int previous = d->currentRowId();
    if (d->observer)
        d->observer->rowsAdded(int(d->rowCount()), cells, false);
    storeRows();
    d->resort(previous);
    notify(true, previous);
}

void Table::insertRows(std::vector<QVariant> cells)
{
    if (cells.empty())
        return;
    d->requireActive();
    post();
    d->requireWholeRows(cells);
    // Many rows share one string (a configuration's name, an owner, the row kind): each column
    // remembers where the texts it found good lately are, and tests a repeat no more.
    struct GoodText
    {
        const QChar *units = nullptr;
        qsizetype size = 0;
    };
    constexpr size_t GoodTextSlots = 64;
    std::vector<GoodText> goodTexts(d->width() * GoodTextSlots);
    LongWork work;
    for (size_t row = 0; row < cells.size(); row += d->width()) {
        work.step(qint64(row), qint64(cells.size()));
        for (size_t column = 0; column < d->width(); ++column) {
            const FieldDef &field = d->fields.at(qsizetype(column));
            QVariant &cell = cells[row + column];
            const QString *text = heldString(cell);
            GoodText *good = nullptr;
            if (text) {
                good = &goodTexts[column * GoodTextSlots +
                                  ((reinterpret_cast<quintptr>(text->constData()) >> 4) & (GoodTextSlots - 1))];
                if (good->units == text->constData() && good->size == text->size())
                    continue;
            }
            if (!isFieldValue(field, cell))
                cell = toFieldValue(field, cell);
            else if (good)
                *good = {text->constData(), text->size()};
        }
    }
    insertFieldValues(cells, [&] { d->appendValues(cells); });
}

void Table::insertRows(TableColumns rows)
{
    if (rows.rowCount() == 0)
        return;
    // Rows that hold a value the fields do not take go in as their values would.
    if (!rows.holdsFieldValues(d->fields)) {
        insertRows(rows.cells());
        return;
    }
    d->requireActive();
    post();
    const std::vector<QVariant> cells = d->observer ? rows.cells() : std::vector<QVariant>();
    insertFieldValues(cells, [&] { d->appendColumns(std::move(rows)); });
}

void Table::insertFieldValues(std::span<const QVariant> cells, const std::function<void()> &storeRows)
{
    const int previous = d->currentRowId();
    const int former = d->position;
    const int firstId = int(d->rowCount());
    if (d->observer)
        d->observer->rowsAdded(firstId, cells, true);
    storeRows();
    const int endId = int(d->rowCount());
    reserveGrowing(d->log, d->log.size() + size_t(endId - firstId));
    for (int id = firstId; id < endId; ++id)
        d->logChange(ChangeKind::Insert, id);
    // New ids are the highest: without an index they go to the end; with one they are merged in or
    // everything is sorted again, which places them as inserting each would.
    if (d->indexFields.empty()) {
        reserveGrowing(d->order, d->order.size() + size_t(endId - firstId));
        for (int id = firstId; id < endId; ++id) {
            d->order.push_back(id);
            if (d->passes(id))
                d->view.push_back(id);
        }
    } else if (size_t(endId - firstId) * kFewRowsShare < d->order.size()) {
        d->linkNew(firstId, endId);
    } else {
        d->sortOrder();
        d->rebuildView();
    }
    // Each post makes its row current when the view shows it, and otherwise keeps the position.
    int shown = -1;
    for (int id = endId - 1; id >= firstId && shown < 0; --id) {
        if (d->passes(id))
            shown = d->viewPositionOf(id);
    }
    d->settle(shown, former);
    notify(true, previous);
}

int Table::recordCount() const
{
    return int(d->view.size());
}

bool Table::isEmpty() const
{
    return d->view.empty();
}

void Table::first()
{
    post();
    const int previous = d->currentRowId();
    d->moveToFirst();
    notify(false, previous);
}

void Table::last()
{
    post();
    const int previous = d->currentRowId();
    d->position = int(d->view.size()) - 1;
    d->eof = true;
    d->bof = d->view.empty();
    notify(false, previous);
}

void Table::next()
{
    post();
    const int previous = d->currentRowId();
    if (size_t(d->position + 1) < d->view.size()) {
        ++d->position;
        d->bof = false;
    } else {
        d->eof = true;
    }
    notify(false, previous);
}

void Table::prior()
{
    post();
    const int previous = d->currentRowId();
    if (d->position > 0) {
        --d->position;
        d->eof = false;
    } else {
        d->bof = true;
    }
    notify(false, previous);
}

bool Table::eof() const
{
    return d->eof;
}

bool Table::bof() const
{
    return d->bof;
}

int Table::recNo() const
{
    return d->view.empty() ? -1 : d->position;
}

void Table::moveTo(int viewPosition)
{
    post();
    const int previous = d->currentRowId();
    d->settle(-1, viewPosition);
    notify(false, previous);
}

bool Table::moveToRow(int rowId)
{
    const int viewPosition = d->viewPositionOf(rowId);
    if (viewPosition < 0)
        return false;
    moveTo(viewPosition);
    return true;
}

QVariant Table::value(QStringView fieldName) const
{
    return value(d->requireField(fieldName));
}

QVariant Table::value(int field) const
{
    d->requireFieldIndex(field);
    if (d->editing())
        return d->buffer[size_t(field)];
    const int rowId = d->currentRowId();
    return rowId < 0 ? QVariant() : d->columns.value(size_t(rowId), size_t(field));
}

void Table::setValue(QStringView fieldName, const QVariant &value)
{
    setValue(d->requireField(fieldName), value);
}

void Table::setValue(int field, const QVariant &value)
{
    d->requireFieldIndex(field);
    if (!d->editing())
        throw CommandError(QStringLiteral("Table %1 is not in edit or insert mode").arg(d->name));
    d->buffer[size_t(field)] = toFieldValue(d->fields.at(field), value);
}

QVariant Table::valueAt(int viewPosition, int field) const
{
    if (viewPosition < 0 || size_t(viewPosition) >= d->view.size() || field < 0 || field >= d->fields.size())
        return {};
    return d->columns.value(size_t(d->view[size_t(viewPosition)]), size_t(field));
}

void Table::appendViewValues(const std::vector<int> &fields, const RowValues &fill, std::vector<QVariant> &values) const
{
    if (fill.size() != fields.size())
        throw CommandError(QStringLiteral("A fill row for %1 needs %2 values").arg(d->name).arg(fields.size()));
    for (int field : fields) {
        if (field >= 0)
            d->requireFieldIndex(field);
    }
    values.reserve(values.size() + d->view.size() * fields.size());
    for (int id : d->view) {
        for (size_t column = 0; column < fields.size(); ++column)
            values.push_back(fields[column] < 0 ? fill[column] : d->columns.value(size_t(id), size_t(fields[column])));
    }
}

void Table::forEachViewRow(const std::function<void(RowView)> &visit) const
{
    // The view's order is seldom the rows' own: each row's values are asked for a few rows ahead,
    // so that they come from memory while the rows before are visited.
    constexpr size_t ValuesAhead = 24, PlacesAhead = 16, UnitsAhead = 8;
    const std::vector<int> &view = d->view;
    const TableColumns &columns = d->columns;
    for (size_t at = 0; at < view.size(); ++at) {
        if (at + ValuesAhead < view.size())
            columns.prefetchValues(size_t(view[at + ValuesAhead]));
        if (at + PlacesAhead < view.size())
            columns.prefetchTextPlaces(size_t(view[at + PlacesAhead]));
        if (at + UnitsAhead < view.size())
            columns.prefetchTextUnits(size_t(view[at + UnitsAhead]));
        visit(d->rowOf(view[at]));
    }
}

RowView Table::storedRow(int rowId) const
{
    if (rowId < 0 || size_t(rowId) >= d->rowCount())
        throw CommandError(QStringLiteral("Table %1 has no row %2").arg(d->name).arg(rowId));
    return d->rowOf(rowId);
}

int Table::nextRowId() const
{
    return int(d->rowCount());
}

bool Table::isLiveRow(int rowId) const
{
    return d->isLive(rowId);
}

void Table::forEachStoredRow(const std::function<void(RowView, RowChange)> &visit) const
{
    std::vector<RowChange> changes(d->log.empty() ? 0 : d->rowCount(), RowChange::None);
    for (const Impl::LogEntry &entry : d->log) {
        RowChange &change = changes[size_t(entry.rowId)];
        if (entry.kind == ChangeKind::Insert)
            change = RowChange::Inserted;
        else if (entry.kind == ChangeKind::Edit && change == RowChange::None)
            change = RowChange::Modified;
    }
    for (size_t id = 0; id < d->rowCount(); ++id) {
        if (d->live[id])
            visit(d->rowOf(int(id)), changes.empty() ? RowChange::None : changes[id]);
    }
}

qint64 Table::storedRowCount() const
{
    return qint64(d->order.size());
}

bool Table::anyStoredRowMatches(const QString &expression) const
{
    const FilterExpression parsed = FilterExpression::parse(expression, d->fields);
    for (size_t id = 0; id < d->rowCount(); ++id) {
        if (d->live[id] && parsed.matches(d->rowOf(int(id)), d->sensitivity))
            return true;
    }
    return false;
}

void Table::forEachIndexedRow(const std::function<void(RowView)> &visit) const
{
    for (int id : d->order)
        visit(d->rowOf(id));
}

void Table::append()
{
    d->requireActive();
    post();
    d->buffer.assign(size_t(d->fields.size()), QVariant());
    d->editedRowId = -1;
    d->state = State::Insert;
}

void Table::edit()
{
    d->requireActive();
    post();
    const int rowId = d->requireCurrentRow("edit");
    d->buffer = d->valuesOf(rowId);
    d->editedRowId = rowId;
    d->state = State::Edit;
}

void Table::post()
{
    if (!d->editing())
        return;
    const int previous = d->currentRowId();
    const int former = d->position;
    int rowId = d->editedRowId;
    if (d->state == State::Insert) {
        rowId = int(d->rowCount());
        if (d->observer)
            d->observer->rowsAdded(rowId, d->buffer, true);
        d->store(rowId, d->buffer);
        d->logChange(ChangeKind::Insert, rowId);
    } else {
        if (d->observer)
            d->observer->rowEdited(rowId, d->buffer);
        d->unlink(rowId);
        d->logEdit(rowId, d->takeValues(rowId));
        d->store(rowId, d->buffer);
    }
    const int shown = d->link(rowId);
    d->leaveEditing();
    d->settle(shown, former);
    notify(true, previous);
}

void Table::cancel()
{
    if (d->editing())
        d->leaveEditing();
}

void Table::remove()
{
    d->requireActive();
    post();
    const int rowId = d->requireCurrentRow("delete");
    const int former = d->unlink(rowId);
    d->markDeleted(rowId);
    d->logChange(ChangeKind::Delete, rowId);
    if (d->observer)
        d->observer->rowsRemoved({&rowId, 1});
    d->settle(-1, former);
    notify(true, rowId);
}

void Table::removeViewRows()
{
    d->requireActive();
    post();
    if (d->view.empty())
        return;
    const std::vector<int> rowIds = d->view;
    removeLiveRows(rowIds);
}

std::vector<Table::ChangeId> Table::removeStoredRows(const std::function<bool(RowView)> &which)
{
    d->requireActive();
    post();
    std::vector<int> rowIds;
    for (size_t id = 0; id < d->rowCount(); ++id) {
        if (d->live[id] && which(d->rowOf(int(id))))
            rowIds.push_back(int(id));
    }
    const ChangeId firstChange = d->lastId + 1;
    removeLiveRows(rowIds);
    std::vector<ChangeId> changes(rowIds.size());
    std::iota(changes.begin(), changes.end(), firstChange);
    return changes;
}

void Table::removeRows(std::span<const int> rowIds)
{
    d->requireActive();
    post();
    std::vector<char> named(d->rowCount(), 0);
    for (int rowId : rowIds) {
        if (!d->isLive(rowId) || std::exchange(named[size_t(rowId)], 1))
            throw CommandError(QStringLiteral("Table %1 has no row %2 to delete").arg(d->name).arg(rowId));
    }
    removeLiveRows(rowIds);
}

void Table::removeLiveRows(std::span<const int> rowIds)
{
    if (rowIds.empty())
        return;
    const int previous = d->currentRowId();
    const int former = d->position;
    reserveGrowing(d->log, d->log.size() + rowIds.size());
    LongWork work;
    const qint64 total = qint64(rowIds.size());
    qint64 done = 0;
    for (int rowId : rowIds) {
        work.step(++done, total);
        d->markDeleted(rowId);
        d->logChange(ChangeKind::Delete, rowId);
    }
    if (d->observer)
        d->observer->rowsRemoved(rowIds);
    // One pass over the order and the view instead of one erase per row.
    const auto gone = [this](int id) { return !d->live[size_t(id)]; };
    std::erase_if(d->order, gone);
    std::erase_if(d->view, gone);
    d->settle(d->viewPositionOf(previous), former);
    notify(true, previous);
}

void Table::setFilter(const QString &expression)
{
    post();
    FilterExpression parsed = FilterExpression::parse(expression, d->fields);
    const int previous = d->currentRowId();
    d->filterText = expression;
    d->filter = std::move(parsed);
    if (!d->filtered)
        return;
    d->rebuildView();
    d->moveToFirst();
    notify(true, previous);
}

const QString &Table::filter() const
{
    return d->filterText;
}

void Table::setFiltered(bool on)
{
    if (d->filtered == on)
        return;
    post();
    const int previous = d->currentRowId();
    d->filtered = on;
    d->rebuildView();
    d->moveToFirst();
    notify(true, previous);
}

bool Table::isFiltered() const
{
    return d->filtered;
}

void Table::setCaseInsensitiveFilter(bool on)
{
    const Qt::CaseSensitivity sensitivity = on ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (d->sensitivity == sensitivity)
        return;
    post();
    const int previous = d->currentRowId();
    d->sensitivity = sensitivity;
    if (!d->filterActive())
        return;
    d->rebuildView();
    d->moveToFirst();
    notify(true, previous);
}

void Table::setIndexFieldNames(const QString &fieldNames)
{
    std::vector<int> fields;
    for (const QString &part : fieldNames.split(u';', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            fields.push_back(d->requireField(name));
    }
    post();
    const int previous = d->currentRowId();
    d->indexText = fieldNames;
    d->indexFields = std::move(fields);
    d->resort(previous);
    if (d->observer)
        d->observer->indexChanged(fieldNames);
    notify(true, previous);
}

const QString &Table::indexFieldNames() const
{
    return d->indexText;
}

int Table::changeCount() const
{
    return int(d->log.size());
}

Table::ChangeId Table::lastChangeId() const
{
    return d->log.empty() ? 0 : d->log.back().id;
}

std::optional<Table::Change> Table::change(ChangeId id) const
{
    const auto found = d->findChange(id);
    if (found == d->log.end())
        return std::nullopt;
    if (found->kind == ChangeKind::Delete)
        return Change{found->kind, d->valuesOf(found->rowId), found->rowId};
    const auto values = d->loggedValues.find(id);
    return Change{found->kind, values == d->loggedValues.end() ? RowValues() : values->second, found->rowId};
}

bool Table::undoLastChange(bool followChange)
{
    return !d->log.empty() && undoChange(d->log.back().id, followChange);
}

bool Table::undoChange(ChangeId id, bool followChange)
{
    const auto found = d->findChange(id);
    if (found == d->log.end())
        return false;
    cancel();
    const int previous = d->currentRowId();
    const int former = d->position;
    const Impl::LogEntry entry = *found;
    const auto later = d->log.erase(found);
    RowValues values;
    if (const auto logged = d->loggedValues.find(id); logged != d->loggedValues.end()) {
        values = std::move(logged->second);
        d->loggedValues.erase(logged);
    }
    const int rowId = entry.rowId;
    int shown = -1;
    switch (entry.kind) {
    case ChangeKind::Insert:
        if (d->isLive(rowId)) {
            d->unlink(rowId);
            d->dropValues(rowId);
        }
        break;
    case ChangeKind::Delete:
        d->markLive(rowId);
        shown = d->link(rowId);
        break;
    case ChangeKind::Edit:
        if (d->isLive(rowId)) {
            const RowValues restored = d->valuesWithoutEdit(later, rowId, values);
            d->unlink(rowId);
            d->store(rowId, restored);
            shown = d->link(rowId);
        }
        break;
    }
    if (d->observer)
        d->observer->changeUndone(id, rowId);
    if (!followChange || shown < 0)
        shown = d->viewPositionOf(previous);
    d->settle(shown, former);
    notify(true, previous);
    return true;
}

void Table::mergeChangeLog()
{
    // The values deleted rows kept for undo are not needed any more.
    for (const Impl::LogEntry &entry : d->log) {
        if (entry.kind == ChangeKind::Delete && !d->isLive(entry.rowId))
            d->columns.clearRow(size_t(entry.rowId));
    }
    d->log.clear();
    d->log.shrink_to_fit();
    d->loggedValues.clear();
    if (d->observer)
        d->observer->changeLogMerged();
}

void Table::swapContents(Table &other)
{
    if (other.d->fields != d->fields)
        throw CommandError(QStringLiteral("Table %1 has other fields than %2").arg(other.d->name, d->name));
    const int previous = d->currentRowId();
    const int otherPrevious = other.d->currentRowId();
    std::swap(d, other.d);
    std::swap(d->name, other.d->name);
    std::swap(d->observer, other.d->observer);
    std::swap(d->disableDepth, other.d->disableDepth);
    // Each table goes on past both numbers: a number it showed before never comes back with other rows.
    d->revision = other.d->revision = std::max(d->revision, other.d->revision) + 1;
    notify(true, previous);
    other.notify(true, otherPrevious);
}

void Table::setObserver(TableObserver *observer)
{
    d->observer = observer;
}

void Table::disableControls()
{
    ++d->disableDepth;
}

void Table::enableControls()
{
    if (d->disableDepth == 0)
        return;
    if (--d->disableDepth > 0)
        return;
    emit viewReset();
    emit currentChanged();
}

bool Table::controlsDisabled() const
{
    return d->disableDepth > 0;
}

quint64 Table::revision() const
{
    return d->revision;
}

void Table::notify(bool viewChanged, int previousRowId)
{
    if (d->disableDepth > 0)
        return;
    if (viewChanged)
        emit viewReset();
    if (d->currentRowId() != previousRowId)
        emit currentChanged();
}

QString quotedFilterValue(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'\'', QLatin1String("''"));
    return u'\'' + quoted + u'\'';
}

} // namespace pelu
