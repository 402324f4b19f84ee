/*
 * Reads and writes the fields of tab-separated UTF-8 lines; reading rejects a malformed line as a
 * whole, writing replaces the characters that would break the line's structure.
 */
#include "tabseparatedline.h"

#include <QStringDecoder>

namespace pelu {

std::optional<QStringList> TabSeparatedFields(QByteArrayView line, qsizetype fewest, qsizetype most)
{
    // Stateless, so a character cut off at the line's end is an error instead of being kept for
    // more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(line);
    if (utf8.hasError())
        return std::nullopt;
    // Empty fields count: an empty line has one field.
    QStringList fields = text.split(u'\t');
    if (fields.size() < fewest || fields.size() > most)
        return std::nullopt;
    return fields;
}

void AppendUtf8(QByteArray &bytes, QStringEncoder &utf8, QStringView text)
{
    const qsizetype at = bytes.size();
    // Room for the longest possible encoding, cut back below to the bytes really written.
    bytes.resize(at + utf8.requiredSpace(text.size()));
    bytes.truncate(utf8.appendToBuffer(bytes.data() + at, text) - bytes.data());
}

void AppendField(QByteArray &bytes, QStringEncoder &utf8, QStringView text)
{
    // Only bytes from here on are cleaned, so separators already in the buffer survive.
    const qsizetype at = bytes.size();
    AppendUtf8(bytes, utf8, text);
    // No byte of a character beyond ASCII is a tab or a line break.
    for (char *c = bytes.data() + at, *end = bytes.data() + bytes.size(); c != end; ++c) {
        if (*c == '\t' || *c == '\n' || *c == '\r')
            *c = ' ';
    }
}

} // namespace pelu
