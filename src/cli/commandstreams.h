#pragma once

#include <QIODevice>
#include <QString>

namespace pelu {

// The three streams a command talks through: the process's standard streams, or buffers in a test.
struct CommandStreams
{
    QIODevice &out;
    QIODevice &err;
    QIODevice &in;
};

// Writes the text and a line break, in UTF-8.
void writeLine(QIODevice &stream, const QString &text);

// A text of the program as lines for a terminal: each "\r" of it a line break.
void writeLines(QIODevice &stream, const QString &text);

// A message of the program as lines for a terminal: "pelu-admin: " before it, each "\r" of its text
// a line break.
void writeMessage(QIODevice &stream, const QString &text);

} // namespace pelu
