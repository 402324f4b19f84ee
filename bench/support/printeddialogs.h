#pragma once

#include "dialogs.h"

#include <cstdio>

namespace pelu::bench {

// No box may open during a measurement: messages are printed instead, questions answered No.
class PrintedDialogs : public Dialogs
{
public:
    void message(Kind, const QString &text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool confirm(const QString &text) override
    {
        std::fprintf(stderr, "question: %s\n", qPrintable(text));
        return false;
    }
    void beep() override {}
    QString saveFileName(const FileDialogRequest &) override { return {}; }
    QString openFileName(const FileDialogRequest &) override { return {}; }
};

} // namespace pelu::bench
