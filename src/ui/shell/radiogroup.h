#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace pelu {

// A captioned group of radio buttons chosen by index, laid out in a number of columns.
class RadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    RadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);

signals:
    // The user chose an item (also when the index was set from code).
    void itemChosen(int index);

private:
    QButtonGroup *m_buttons;
};

} // namespace pelu
