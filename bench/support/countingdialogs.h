#pragma once

#include "dialogs.h"

namespace pelu::bench {

// Counts messages: any message means an exchange or a transfer failed and the figure would be wrong.
class CountingDialogs : public Dialogs
{
public:
    int messages = 0;
    void message(Kind, const QString &) override { ++messages; }
    bool confirm(const QString &) override { return false; }
    void beep() override {}
    QString saveFileName(const FileDialogRequest &) override { return {}; }
    QString openFileName(const FileDialogRequest &) override { return {}; }
};

} // namespace pelu::bench
