#include "tabseparatedline.h"

#include <QStringDecoder>

namespace pelu {

std::optional<QStringList> TabSeparatedFields(QByteArrayView line, qsizetype fewest, qsizetype most)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(line);
    if (utf8.hasError())
        return std::nullopt;
    QStringList fields = text.split(u'\t');
    if (fields.size() < fewest || fields.size() > most)
        return std::nullopt;
    return fields;
}

} // namespace pelu
