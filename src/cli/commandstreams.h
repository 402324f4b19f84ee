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
inline void writeLine(QIODevice &stream, const QString &text)
{
    stream.write(text.toUtf8() + '\n');
}

} // namespace pelu
