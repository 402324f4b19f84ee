#pragma once

#include "keyentry.h"

#include <QValidator>
#include <functional>

namespace pelu {

// Tells the key window that a field refused what came into it.
using EntryRefused = std::function<void(const FieldEntry &entry)>;

// A key window field's check of whatever comes into it (typed, pasted, dropped, from an input
// method): the field's entry rule over all of its text, which it may change (upper case, the letter
// O as 0). A refused text stays out of the field and is told to refused.
class EntryRuleValidator : public QValidator
{
public:
    using Rule = FieldEntry (*)(QStringView text);
    EntryRuleValidator(Rule rule, EntryRefused refused, QObject *parent);
    State validate(QString &input, int &position) const override;

private:
    Rule m_rule;
    EntryRefused m_refused;
};

} // namespace pelu
