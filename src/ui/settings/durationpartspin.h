#pragma once

#include <QSpinBox>

namespace pelu {

// A spin field for one part of a time value: a typed number above the maximum is brought down to
// the maximum when the field loses the focus, and text that is no number counts as the minimum.
class DurationPartSpin : public QSpinBox
{
    Q_OBJECT

public:
    DurationPartSpin(const QString &name, int maximum, QWidget *parent = nullptr);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    int valueFromText(const QString &text) const override;

private:
    int m_digits;
};

} // namespace pelu
