#include "commandline.h"

#include "configurationfileargument.h"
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

// Qt's options for every program, taken by QGuiApplication and QApplication.
const QStringList kQtOptionsWithValue{
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "qmljsdebugger", "title",   "name",
    "visual",      "fontengine",
};
const QStringList kQtFlags{"reverse", "widgetcount", "nograb", "dograb", "sync"};

struct Subcommand
{
    QStringList words; // the command's name, one word or two
    int arguments;
    const char *usage;
};

const Subcommand kSubcommands[] = {
    {{"list"}, 0, "list                         konfiguracije i broj kljuceva u svakoj"},
    {{"show"}, 1, "show NAZIV                   podesavanja i kljucevi konfiguracije"},
    {{"find-key"}, 1, "find-key ID                  konfiguracije koje imaju kljuc (CC-SSSSSSSSSSSS-FF)"},
    {{"export"}, 2, "export NAZIV DATOTEKA.puc    izvoz konfiguracije"},
    {{"import"}, 1, "import DATOTEKA.puc          uvoz konfiguracija iz datoteke"},
    {{"export-csv"}, 2, "export-csv NAZIV DATOTEKA.csv  lista kljuceva u CSV (KeyID;Group;Owner)"},
    {{"import-csv"}, 2, "import-csv NAZIV DATOTEKA.csv  kljucevi iz CSV u konfiguraciju"},
    {{"revoke"}, 1, "revoke ID [--yes]            povlaci kljuc iz svih konfiguracija (bez --yes samo ih navodi)"},
    {{"devices"}, 0, "devices                      uredjaji sa kojima je program radio i njihovo stanje"},
    {{"pending"}, 0, "pending                      uredjaji koji cekaju upis i sta se menja"},
    {{"walk-list"}, 1, "walk-list DATOTEKA.pdf       lista obilaska uredjaja koji cekaju upis u PDF"},
    {{"report"}, 2, "report NAZIV DATOTEKA.pdf    izvestaj konfiguracije u PDF"},
    {{"device", "info"}, 0, "device info                  podaci o prikljucenom uredjaju"},
    {{"device", "read"}, 1, "device read DATOTEKA.puc     cita uredjaj u datoteku konfiguracije"},
    {{"device", "write"},
     1,
     "device write NAZIV           upisuje konfiguraciju u uredjaj: snimak, pregled, --yes, provera"},
    {{"device", "restore"},
     1,
     "device restore DATOTEKA.puc  vraca snimak (ili izvezenu konfiguraciju) u uredjaj: kao write"},
    {{"device", "diff"}, 1, "device diff NAZIV            poredi uredjaj sa konfiguracijom; nista ne upisuje"},
};

QString usageText()
{
    QString text = QStringLiteral("Upotreba: pelu-admin [opcije] [komanda [argumenti]]\n\n"
                                  "Bez komande otvara se prozor programa. Baza je u folderu \"data\" "
                                  "tekuceg foldera.\n\nKomande:\n");
    for (const Subcommand &command : kSubcommands)
        text += QStringLiteral("  ") + QString::fromUtf8(command.usage) + u'\n';
    text += QStringLiteral(
        "\nOpcije:\n"
        "  -h, --help              ova pomoc\n"
        "  -v, --version           verzija programa\n"
        "  --user-folder           rad u ~/PELU-20USB umesto u tekucem folderu\n"
        "  --json                  rezultat kao JSON umesto redova sa tabulatorima\n"
        "  --yes                   potvrda unapred (upis u uredjaj, povlacenje kljuca, uvoz CSV sa odbijenim "
        "redovima)\n"
        "  --password-file DATOTEKA  lozinka uredjaja iz datoteke (inace sa standardnog ulaza)\n"
        "\nQt opcije (-platform, -style, -reverse, ...) prihvataju se kao u svakom Qt programu.\n"
        "Greska: poruka na standardnom izlazu za greske i izlazni status 1; pogresna komandna linija: 2.\n");
    return text;
}

CommandLine wrong(const QString &reason)
{
    print(stderr, QStringLiteral("pelu-admin: %1\n\n%2").arg(reason, usageText()));
    CommandLine result;
    result.answered = true;
    result.exitCode = 2;
    return result;
}

} // namespace

QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList ours;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (i == 0 || !argument.startsWith(u'-') || argument == QLatin1String("--")) {
            ours << argument;
            continue;
        }
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(u'=');
        const bool valueAttached = equals >= 0;
        if (valueAttached)
            name.truncate(equals);
        if (kQtFlags.contains(name) && !valueAttached)
            continue;
        if (kQtOptionsWithValue.contains(name)) {
            if (!valueAttached)
                ++i; // the value follows
            continue;
        }
        ours << argument;
    }
    return ours;
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption userFolder(QStringLiteral("user-folder"), QString());
    const QCommandLineOption json(QStringLiteral("json"), QString());
    const QCommandLineOption yes(QStringLiteral("yes"), QString());
    const QCommandLineOption passwordFile(QStringLiteral("password-file"), QString(), QStringLiteral("file"));
    parser.addOptions({help, version, userFolder, json, yes, passwordFile});

    if (!parser.parse(withoutQtOptions(arguments))) {
        const QStringList unknown = parser.unknownOptionNames();
        return wrong(unknown.isEmpty() ? parser.errorText()
                                       : QStringLiteral("nepoznata opcija '%1'").arg(unknown.first()));
    }
    CommandLine result;
    if (parser.isSet(help)) {
        print(stdout, usageText());
        result.answered = true;
        return result;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("pelu-admin %1\n").arg(QLatin1StringView(kProgramVersion)));
        result.answered = true;
        return result;
    }
    result.userFolder = parser.isSet(userFolder);
    result.json = parser.isSet(json);
    result.yes = parser.isSet(yes);
    result.passwordFile = parser.value(passwordFile);
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        if (result.json || result.yes || parser.isSet(passwordFile))
            return wrong(QStringLiteral("--json, --yes i --password-file idu samo uz komandu"));
        return result;
    }
    if (const std::optional<QString> file = configurationFileArgument(positional);
        file && !result.json && !result.yes && result.passwordFile.isEmpty()) {
        result.configurationFile = *file;
        return result;
    }
    for (const Subcommand &command : kSubcommands) {
        if (positional.mid(0, command.words.size()) != command.words)
            continue;
        if (positional.size() != command.words.size() + command.arguments)
            return wrong(QStringLiteral("komanda '%1' trazi: %2")
                             .arg(command.words.join(u' '),
                                  QString::fromUtf8(command.usage).section(QLatin1String("  "), 0, 0)));
        result.command = positional;
        return result;
    }
    return wrong(QStringLiteral("nepoznata komanda '%1'").arg(positional.join(u' ')));
}

bool enterUserFolder()
{
    const QString folder = QDir::home().filePath(QStringLiteral("PELU-20USB"));
    if (!QDir().mkpath(folder) || !QDir::setCurrent(folder)) {
        print(stderr, QStringLiteral("pelu-admin: ne moze se koristiti folder %1\n").arg(folder));
        return false;
    }
    return true;
}

} // namespace pelu
