#pragma once

#include <QString>

namespace pelu {

// What a file dialog asks: a step of core returns it, and the window shows the dialog.
struct FileDialogRequest
{
    QString title;
    QString folder;   // folder the dialog opens in
    QString fileName; // proposed file name, may be empty
    QString filter;   // "Description (*.ext)|*.ext|All files (*.*)|*.*"
    QString defaultSuffix;
};

} // namespace pelu
