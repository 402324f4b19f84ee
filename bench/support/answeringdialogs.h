#pragma once

#include "dialogs.h"

#include <cstdio>

namespace pelu::bench {

// Every file dialog gets the one file of the measurement and every question a yes; messages are
// printed, as none is expected.
class AnsweringDialogs : public Dialogs
{
public:
    QString fileName;

    void message(Kind, const QString &text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool confirm(const QString &) override { return true; }
    void beep() override {}
    QString saveFileName(const FileDialogRequest &) override { return fileName; }
    QString openFileName(const FileDialogRequest &) override { return fileName; }
};

} // namespace pelu::bench
