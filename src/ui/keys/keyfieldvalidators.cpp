#include "keyfieldvalidators.h"

namespace pelu {

EntryRuleValidator::EntryRuleValidator(Rule rule, EntryRefused refused, QObject *parent)
    : QValidator(parent), m_rule(rule), m_refused(std::move(refused))
{
}

QValidator::State EntryRuleValidator::validate(QString &input, int &) const
{
    const FieldEntry entry = m_rule(input);
    if (!entry.accepted()) {
        m_refused(entry);
        return Invalid;
    }
    // The rules change characters one for one, so the cursor stays where it was.
    input = entry.text;
    return Acceptable;
}

} // namespace pelu
