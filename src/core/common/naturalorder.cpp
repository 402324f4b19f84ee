/*
 * Walks both names side by side, comparing digit runs as whole numbers and other characters one
 * code unit at a time; the first difference decides, and a plain comparison breaks ties.
 */
#include "naturalorder.h"

namespace pelu {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The run of digits from position on (which moves past it), without its leading zeros.
QStringView numberAt(QStringView text, qsizetype &position)
{
    const qsizetype start = position;
    while (position < text.size() && isDigit(text[position]))
        ++position;
    QStringView number = text.sliced(start, position - start);
    // The last digit stays even when it is zero: "007" gives "7" and "000" gives "0".
    while (number.size() > 1 && number.front() == u'0')
        number = number.sliced(1);
    return number;
}

} // namespace

int compareNaturally(QStringView left, QStringView right)
{
    qsizetype l = 0;
    qsizetype r = 0;
    while (l < left.size() && r < right.size()) {
        if (isDigit(left[l]) && isDigit(right[r])) {
            const QStringView leftNumber = numberAt(left, l);
            const QStringView rightNumber = numberAt(right, r);
            // Without leading zeros the longer number is the greater, so 2 sorts before 10 with no
            // conversion that a long run could overflow.
            if (leftNumber.size() != rightNumber.size())
                return leftNumber.size() < rightNumber.size() ? -1 : 1;
            if (const int order = leftNumber.compare(rightNumber); order != 0)
                return order;
            // Both positions already stand behind their numbers.
            continue;
        }
        const char16_t leftUnit = left[l].toCaseFolded().unicode();
        const char16_t rightUnit = right[r].toCaseFolded().unicode();
        if (leftUnit != rightUnit)
            return leftUnit < rightUnit ? -1 : 1;
        ++l;
        ++r;
    }
    // The name that ended first is the start of the other and sorts before it.
    if (l < left.size() || r < right.size())
        return l < left.size() ? 1 : -1;
    // Reached by "a07" and "a7", for example, where "a07" comes first.
    return left.compare(right);
}

} // namespace pelu
