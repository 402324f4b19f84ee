#pragma once

#include <QValidator>

namespace pelu {

// What a key window's identifier field takes, typed or pasted: hexadecimal digits in upper case, a
// letter O taken as the digit 0. Other text is refused.
class IdentifierValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &position) const override;
};

// What the owner field takes: text the device can store, without control characters.
class OwnerValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &position) const override;
};

} // namespace pelu
