#pragma once

#include "table.h"

#include <QString>
#include <QVariant>
#include <span>
#include <vector>

namespace pelu {

// The term that holds exactly the rows whose field is this text: "Field = 'text'" as the filters are
// written, "Field == 'text'" when the text ends in "*".
QString exactFilterTerm(const QString &field, const QString &text);

// A parsed filter: "Field = 'text'" terms joined by " and ". A field may be written [Field], a
// doubled quote inside the text stands for one quote, and a trailing "*" makes the term a prefix match.
// "Field == 'text'" compares exactly, a trailing "*" included: names, which may end in one.
class FilterExpression
{
public:
    struct Term
    {
        int field = -1;
        FieldType type = FieldType::String;
        QString text;
        bool prefix = false;
    };

    FilterExpression() = default;
    // Throws CommandError for an expression it cannot parse or a field the list does not have.
    static FilterExpression parse(const QString &expression, const QList<FieldDef> &fields);

    bool isEmpty() const { return m_terms.empty(); }
    const std::vector<Term> &terms() const { return m_terms; }
    // row: the values of one row in field order.
    bool matches(std::span<const CellView> row, Qt::CaseSensitivity sensitivity) const;
    bool matches(const RowView &row, Qt::CaseSensitivity sensitivity) const;

private:
    template <typename CellOf> bool matchesCells(const CellOf &cellOf, Qt::CaseSensitivity sensitivity) const;

    std::vector<Term> m_terms;
};

} // namespace pelu
