#pragma once

#include "dialogs.h"

#include <QStringList>

namespace pelu {

// The program's Dialogs: QMessageBox and QFileDialog, the program's name as every box's title.
class QtDialogs : public Dialogs
{
public:
    void message(Kind kind, const QString &text) override;
    [[nodiscard]] bool confirm(const QString &text) override;
    [[nodiscard]] bool confirmDefaultNo(const QString &text) override;
    void beep() override;
    [[nodiscard]] QString saveFileName(const FileDialogRequest &request) override;
    [[nodiscard]] QString openFileName(const FileDialogRequest &request) override;

    // "Description (*.ext)|*.ext|All files (*.*)|*.*" as a Qt name filter list.
    static QStringList nameFilters(const QString &filter);
};

} // namespace pelu
