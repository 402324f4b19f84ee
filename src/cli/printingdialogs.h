#pragma once

#include "dialogs.h"

#include <QIODevice>
#include <QString>

namespace pelu {

// The messages of a subcommand on its error stream, prefixed with the program's name; an information
// text (a success told) plainly on the stream given for it. Questions answered as the command line
// said; the file dialogs answered with the file it named.
class PrintingDialogs : public Dialogs
{
public:
    PrintingDialogs(bool confirmations, QIODevice &err, QIODevice &information)
        : m_confirmations(confirmations), m_err(err), m_information(information)
    {
    }

    void setFileName(const QString &fileName) { m_fileName = fileName; }

    void message(Kind kind, const QString &text) override;
    bool confirm(const QString &text) override;
    void beep() override {}
    QString saveFileName(const FileDialogRequest &) override { return m_fileName; }
    QString openFileName(const FileDialogRequest &) override { return m_fileName; }

private:
    bool m_confirmations;
    QIODevice &m_err;
    QIODevice &m_information;
    QString m_fileName;
};

} // namespace pelu
