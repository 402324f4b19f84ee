/*
 * Turns a filter text into a list of terms and tests rows against it. The parser makes one pass,
 * left to right, and resolves each field name to its index and type, so matching no longer needs
 * names or the field list. Both matches overloads hand a cell getter to one template, which
 * requires every term to hold; a filter without terms therefore accepts every row. The indexes
 * refer to the list given to parse, so a tested row must have its cells in that same order.
 */
#include "filterexpression.h"

#include "commanderror.h"
#include "fieldvalue.h"

#include <algorithm>

namespace pelu {

namespace {

// Keeps references to the expression and the field list, so both must outlive it. The position
// only moves forward: one object parses once, and each step leaves the position just after what it
// took.
class FilterParser
{
public:
    FilterParser(const QString &expression, const QList<FieldDef> &fields) : m_text(expression), m_fields(fields) {}

    std::vector<FilterExpression::Term> parse()
    {
        std::vector<FilterExpression::Term> terms;
        skipBlanks();
        // A blank expression is valid and gives no terms. After an "and" there is no such exit: a
        // term must follow.
        if (atEnd())
            return terms;
        for (;;) {
            terms.push_back(term());
            skipBlanks();
            if (atEnd())
                return terms;
            if (!takeKeywordAnd())
                fail(QStringLiteral("\"and\" expected"));
            skipBlanks();
        }
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_pos); }

    void skipBlanks()
    {
        while (!atEnd() && peek().isSpace())
            ++m_pos;
    }

    [[noreturn]] void fail(const QString &what) const
    {
        throw CommandError(
            QStringLiteral("Invalid filter expression \"%1\": %2 at position %3").arg(m_text, what).arg(m_pos + 1));
    }

    bool takeKeywordAnd()
    {
        if (m_text.mid(m_pos, 3).compare(QLatin1String("and"), Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype after = m_pos + 3;
        // A blank or the end must follow, so "android" is not taken as the keyword. No blank is
        // needed before it: the closing quote already ends the term.
        if (after < m_text.size() && !m_text.at(after).isSpace())
            return false;
        m_pos = after;
        return true;
    }

    QString fieldName()
    {
        // Brackets allow names with blanks or punctuation. The name ends at the first "]", so it
        // cannot contain one.
        if (peek() == u'[') {
            const qsizetype close = m_text.indexOf(u']', m_pos + 1);
            if (close < 0)
                fail(QStringLiteral("\"]\" missing"));
            const QString name = m_text.mid(m_pos + 1, close - m_pos - 1).trimmed();
            m_pos = close + 1;
            return name;
        }
        const qsizetype start = m_pos;
        while (!atEnd() && (peek().isLetterOrNumber() || peek() == u'_'))
            ++m_pos;
        if (m_pos == start)
            fail(QStringLiteral("field name expected"));
        return m_text.mid(start, m_pos - start);
    }

    QString quotedText()
    {
        if (peek() != u'\'')
            fail(QStringLiteral("quoted text expected"));
        QString text;
        // The loop starts by stepping over the opening quote. For 'it''s' the doubled quote adds
        // one quote and skips both characters, giving it's; a single quote ends the text.
        for (++m_pos;; ++m_pos) {
            if (atEnd())
                fail(QStringLiteral("closing quote missing"));
            if (peek() == u'\'') {
                if (m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == u'\'') {
                    text += u'\'';
                    ++m_pos;
                    continue;
                }
                ++m_pos;
                return text;
            }
            text += peek();
        }
    }

    FilterExpression::Term term()
    {
        const QString name = fieldName();
        FilterExpression::Term result;
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0) {
                result.field = i;
                result.type = m_fields.at(i).type;
                break;
            }
        }
        if (result.field < 0)
            throw CommandError(QStringLiteral("Field '%1' not found").arg(name));
        skipBlanks();
        if (peek() != u'=')
            fail(QStringLiteral("\"=\" expected"));
        ++m_pos;
        // The second "=" must follow at once: "= =" fails with "quoted text expected".
        const bool exact = peek() == u'=';
        if (exact)
            ++m_pos;
        skipBlanks();
        result.text = quotedText();
        // Only the last star is the mark: 'ab**' becomes the prefix "ab*", and '*' alone an empty
        // prefix, which matches any text.
        if (!exact && result.text.endsWith(u'*')) {
            result.text.chop(1);
            result.prefix = true;
        }
        return result;
    }

    const QString &m_text;
    const QList<FieldDef> &m_fields;
    qsizetype m_pos = 0;
};

bool textMatches(const FilterExpression::Term &term, QStringView text, Qt::CaseSensitivity sensitivity)
{
    if (term.prefix)
        return term.text.isEmpty() || text.startsWith(term.text, sensitivity);
    return text.size() == term.text.size() && text.compare(term.text, sensitivity) == 0;
}

bool termMatches(const FilterExpression::Term &term, const CellView &cell, Qt::CaseSensitivity sensitivity)
{
    // Texts are compared in place and a null value as the empty text; numbers and date-times by
    // their decimal or ISO text.
    if (term.type == FieldType::String || term.type == FieldType::Memo || cell.null)
        return textMatches(term, cell.text, sensitivity);
    // The temporary string lives until the call returns, so the view of it stays valid.
    return textMatches(term, filterText(term.type, cell), sensitivity);
}

} // namespace

// For the text ab* this gives "==", because parse would chop the star after a single "=". The
// field is inserted as given, so a name with blanks must come already bracketed.
QString exactFilterTerm(const QString &field, const QString &text)
{
    return field + (text.endsWith(u'*') ? QLatin1String(" == ") : QLatin1String(" = ")) + quotedFilterValue(text);
}

FilterExpression FilterExpression::parse(const QString &expression, const QList<FieldDef> &fields)
{
    FilterExpression result;
    result.m_terms = FilterParser(expression, fields).parse();
    return result;
}

template <typename CellOf>
bool FilterExpression::matchesCells(const CellOf &cellOf, Qt::CaseSensitivity sensitivity) const
{
    return std::all_of(m_terms.begin(), m_terms.end(),
                       [&](const Term &term) { return termMatches(term, cellOf(size_t(term.field)), sensitivity); });
}

bool FilterExpression::matches(std::span<const CellView> row, Qt::CaseSensitivity sensitivity) const
{
    // The explicit return type hands out the row's own cell; without it the lambda would copy one
    // for each term.
    return matchesCells([row](size_t field) -> const CellView & { return row[field]; }, sensitivity);
}

bool FilterExpression::matches(const RowView &row, Qt::CaseSensitivity sensitivity) const
{
    return matchesCells([&row](size_t field) { return row.cell(field); }, sensitivity);
}

} // namespace pelu
