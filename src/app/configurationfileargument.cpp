/*
 * Judges a lone positional argument by its name alone; whether the file exists is not looked at.
 */
#include "configurationfileargument.h"

#include <QFileInfo>

namespace pelu {

std::optional<QString> configurationFileArgument(const QStringList &positionalArguments)
{
    if (positionalArguments.size() != 1)
        return std::nullopt;
    const QString &argument = positionalArguments.constFirst();
    // The size test turns away a bare ".puc", which has no name before the ending.
    if (!argument.endsWith(QLatin1String(".puc"), Qt::CaseInsensitive) || argument.size() <= 4)
        return std::nullopt;
    return QFileInfo(argument).absoluteFilePath();
}

} // namespace pelu
