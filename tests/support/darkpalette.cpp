#include "darkpalette.h"

#include <utility>

namespace pelu::test {

QPalette darkPalette()
{
    QPalette dark;
    for (auto [role, colour] : {std::pair{QPalette::Window, QColor(53, 53, 53)},
                                {QPalette::WindowText, Qt::white},
                                {QPalette::Base, QColor(35, 35, 35)},
                                {QPalette::AlternateBase, QColor(53, 53, 53)},
                                {QPalette::Text, Qt::white},
                                {QPalette::Button, QColor(53, 53, 53)},
                                {QPalette::ButtonText, Qt::white},
                                {QPalette::Highlight, QColor(42, 130, 218)},
                                {QPalette::HighlightedText, Qt::black},
                                {QPalette::ToolTipBase, QColor(53, 53, 53)},
                                {QPalette::ToolTipText, Qt::white}})
        dark.setColor(role, colour);
    // Greyed texts, as a dark theme gives them: setColor above gives every group the same colour.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
    return dark;
}

} // namespace pelu::test
