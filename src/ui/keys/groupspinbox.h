#pragma once

#include "keyfieldvalidators.h"

#include <QSpinBox>

namespace pelu {

// The key window's group field: 0 to 99, at most two digits; an emptied field is group 0, also
// after the focus has left it, and a refused character is told to refused.
class GroupSpinBox : public QSpinBox
{
public:
    GroupSpinBox(EntryRefused refused, QWidget *parent = nullptr);

protected:
    QValidator::State validate(QString &input, int &position) const override;
    int valueFromText(const QString &text) const override;

private:
    EntryRefused m_refused;
};

} // namespace pelu
