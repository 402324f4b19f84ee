/*
 * Numbers radio buttons by their place in the item list and uses that number as button id and
 * signal argument.
 */
#include "radiogroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace pelu {

RadioGroup::RadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent)
    : QGroupBox(caption, parent), m_buttons(new QButtonGroup(this))
{
    auto *layout = new QGridLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i]);
        m_buttons->addButton(button, i);
        // With 3 columns item 4 lands in row 1, column 1; columns must not be 0.
        layout->addWidget(button, i / columns, i % columns);
    }
    // A change toggles two buttons, the old one off and the new one on; only the latter is
    // reported.
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            emit itemChosen(id);
    });
}

int RadioGroup::itemIndex() const
{
    // Gives -1 while no button is checked.
    return m_buttons->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *button = m_buttons->button(index))
        button->setChecked(true);
}

} // namespace pelu
