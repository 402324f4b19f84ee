#include "commandline.h"

#include "fileownership.h"
#include "version.h"

#include <QCommandLineParser>
#include <QDir>
#include <cstdio>

namespace pelu {

namespace {

void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// The usage names the program as it is installed, whatever the path it was started by.
QString helpText(const QCommandLineParser &parser)
{
    QString text = parser.helpText();
    const qsizetype end = text.indexOf(QLatin1String(" [options]"));
    return QStringLiteral("Usage: pelu-admin") + (end < 0 ? QString() : text.mid(end));
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Administration tool for PELU-20USB door-access controllers.\n"
                       "The store lives in the folder \"data\" under the current folder."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    const QCommandLineOption userFolder(
        QStringLiteral("user-folder"),
        QStringLiteral("Work in ~/PELU-20USB (created when missing) instead of the current folder."));
    parser.addOptions({help, version, userFolder});

    CommandLine result;
    if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty()) {
        const QString reason =
            parser.errorText().isEmpty()
                ? QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first())
                : parser.errorText();
        print(stderr, QStringLiteral("pelu-admin: %1\n\n%2").arg(reason, helpText(parser)));
        result.answered = true;
        result.exitCode = 2;
    } else if (parser.isSet(help)) {
        print(stdout, helpText(parser));
        result.answered = true;
    } else if (parser.isSet(version)) {
        print(stdout, QStringLiteral("pelu-admin %1\n").arg(QLatin1StringView(kProgramVersion)));
        result.answered = true;
    }
    result.userFolder = parser.isSet(userFolder);
    return result;
}

bool enterUserFolder()
{
    const QString folder = QDir::home().filePath(QStringLiteral("PELU-20USB"));
    if (!makeFolder(folder).isEmpty() || !QDir::setCurrent(folder)) {
        print(stderr, QStringLiteral("pelu-admin: cannot use the folder %1\n").arg(folder));
        return false;
    }
    return true;
}

} // namespace pelu
