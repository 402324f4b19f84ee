#pragma once

#include <QWidget>

class QBoxLayout;

namespace pelu {

// The gauge 0..100 of a transfer window: a sunken frame, the part done filled in the highlight
// colour and the percentage in the middle; greyed (the button face) while disabled. It paints at
// once when its value changes, so that it shows the progress of device work that handles no
// events, and it paints little: a window's gauges follow every block of the key table.
class TransferGauge : public QWidget
{
    Q_OBJECT

public:
    explicit TransferGauge(QWidget *parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_value = 0;
};

// A gauge under its label.
TransferGauge *addTransferGauge(QBoxLayout *layout, const QString &label, const QString &objectName);

} // namespace pelu
