#pragma once

#include "table.h"

namespace pelu {

// Suspends a table's view updates for the life of the object; its grids reset once at the end.
class ControlsSuspension
{
public:
    explicit ControlsSuspension(Table &table) : m_table(table) { m_table.disableControls(); }
    ~ControlsSuspension() { m_table.enableControls(); }
    ControlsSuspension(const ControlsSuspension &) = delete;
    ControlsSuspension &operator=(const ControlsSuspension &) = delete;

private:
    Table &m_table;
};

// Closes a table (dropping its rows) on every way out: the scratch table is left empty and closed
// by every user, so that the next one can create it again.
class TableClosing
{
public:
    explicit TableClosing(Table &table) : m_table(table) {}
    ~TableClosing() { m_table.close(); }
    TableClosing(const TableClosing &) = delete;
    TableClosing &operator=(const TableClosing &) = delete;

private:
    Table &m_table;
};

} // namespace pelu
