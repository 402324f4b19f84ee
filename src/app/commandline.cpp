/*
 * Turns the program's arguments into a CommandLine and answers help, version and wrong command
 * lines itself. parseCommandLine first lets splitQtOptions set Qt's options aside, hands the rest
 * to a QCommandLineParser and looks up the command in kSubcommands, the table that also supplies
 * the usage texts and the argument counts. Results leave through answer, printed or wrong, which
 * set answered and the exit status, or as a filled CommandLine for the caller to act on. The other
 * functions prepare the process: they decode the arguments, change the current folder, fill closed
 * standard streams and look for a display.
 */
#include "commandline.h"

#include "configurationfileargument.h"
#include "version.h"

#include <QCommandLineParser>
#include <QDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace pelu {

namespace {

// False when the stream did not take the text (a full disk, a closed stream, a pipe without reader).
bool print(FILE *stream, const QString &text)
{
    // The flush is part of the test: fwrite may only fill the buffer, so a full disk can stay
    // unnoticed until fflush.
    const QByteArray bytes = text.toLocal8Bit();
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size()) &&
           std::fflush(stream) == 0;
}

// Qt's options for every program, taken by QGuiApplication and QApplication.
const QStringList kQtOptionsWithValue{
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "qmljsdebugger", "title",   "name",
    "visual",      "fontengine",
};
// These take no value. Written with one, as in "-sync=1", they are not counted as Qt's and go to
// our parser.
const QStringList kQtFlags{"reverse", "widgetcount", "nograb", "dograb", "sync"};
// Our options that take a value, so that the value is not taken for the subcommand.
const QStringList kOurOptionsWithValue{"-C", "--directory", "--password-file", "--wait"};

struct OptionHelp
{
    const char *name; // as the usage of a command lists it
    const char *text;
};

// The options every command takes, then those only some take.
const OptionHelp kCommonOptions[] = {
    {"-C, --directory FOLDER", "rad u folderu FOLDER (baza u FOLDER/data), kao da je program pokrenut u njemu"},
    {"--user-folder", "rad u ~/PELU-20USB umesto u tekucem folderu"},
    {"--json", "rezultat kao JSON umesto redova sa tabulatorima"},
};
// The first word of each name is the key that Subcommand::options refers to, so "--wait SEKUNDE"
// is found by "--wait". Renaming an option means changing both places.
const OptionHelp kCommandOptions[] = {
    {"--yes", "potvrda unapred (upis u uredjaj, povlacenje kljuca, vracanje kopije, uvoz CSV sa odbijenim redovima)"},
    {"--password-file DATOTEKA", "lozinka uredjaja iz datoteke (inace sa standardnog ulaza)"},
    {"--wait SEKUNDE", "izmena baze ceka toliko sekundi da je drugi program pusti (inace odmah odustaje)"},
};

struct Subcommand
{
    QStringList words; // the command's name, one word or two
    // The exact number of arguments after the words; parseCommandLine refuses fewer or more.
    int arguments;
    const char *usage;        // the command and its arguments, two spaces, what it does
    QStringList options = {}; // the options of kCommandOptions it takes, by their first word
};

// In each usage the first run of two spaces ends the syntax and starts the description, so the
// syntax itself must use single spaces. The first row whose words match wins, so a row must not
// begin with the words of an earlier one.
const Subcommand kSubcommands[] = {
    {{"list"}, 0, "list                         konfiguracije i broj kljuceva u svakoj"},
    {{"show"}, 1, "show NAZIV                   podesavanja i kljucevi konfiguracije"},
    {{"find-key"}, 1, "find-key ID                  konfiguracije koje imaju kljuc (CC-SSSSSSSSSSSS-FF)"},
    {{"export"}, 2, "export NAZIV DATOTEKA.puc    izvoz konfiguracije"},
    {{"import"}, 1, "import DATOTEKA.puc          uvoz konfiguracija iz datoteke", {"--wait"}},
    {{"export-csv"}, 2, "export-csv NAZIV DATOTEKA.csv  lista kljuceva u CSV (KeyID;Group;Owner)"},
    {{"import-csv"}, 2, "import-csv NAZIV DATOTEKA.csv  kljucevi iz CSV u konfiguraciju", {"--yes", "--wait"}},
    {{"revoke"},
     1,
     "revoke ID [--yes]            povlaci kljuc iz svih konfiguracija (bez --yes samo ih navodi)",
     {"--yes", "--wait"}},
    {{"backups"}, 0, "backups                      rezervne kopije baze: broj, datum, konfiguracija, kljuceva"},
    {{"restore-backup"},
     1,
     "restore-backup N [--yes]     vraca rezervnu kopiju N (prethodna baza ostaje kao kopija)",
     {"--yes", "--wait"}},
    {{"history"}, 1, "history ID                   istorija kljuca: dodat, upisan u uredjaje, povucen, gde je sada"},
    {{"devices"}, 0, "devices                      uredjaji sa kojima je program radio i njihovo stanje"},
    {{"pending"}, 0, "pending                      uredjaji koji cekaju upis i sta se menja"},
    {{"walk-list"}, 1, "walk-list DATOTEKA.pdf       lista obilaska uredjaja koji cekaju upis u PDF"},
    {{"report"}, 2, "report NAZIV DATOTEKA.pdf    izvestaj konfiguracije u PDF"},
    {{"device", "info"}, 0, "device info                  podaci o prikljucenom uredjaju", {"--password-file"}},
    {{"device", "read"}, 1, "device read DATOTEKA.puc     cita uredjaj u datoteku konfiguracije", {"--password-file"}},
    {{"device", "write"},
     1,
     "device write NAZIV           upisuje konfiguraciju u uredjaj: snimak, pregled, --yes, provera",
     {"--yes", "--password-file"}},
    {{"device", "restore"},
     1,
     "device restore DATOTEKA.puc  vraca snimak (ili izvezenu konfiguraciju) u uredjaj: kao write",
     {"--yes", "--password-file"}},
    {{"device", "diff"},
     1,
     "device diff NAZIV            poredi uredjaj sa konfiguracijom; nista ne upisuje",
     {"--password-file"}},
    {{"help"}, 1, "help KOMANDA                 upotreba jedne komande"},
};

// The part before the first two spaces: "show NAZIV" from the row of show.
QString commandUsage(const Subcommand &command)
{
    return QString::fromUtf8(command.usage).section(QLatin1String("  "), 0, 0);
}

QString optionLines(const OptionHelp &option)
{
    return QStringLiteral("  %1\n      %2\n").arg(QString::fromUtf8(option.name), QString::fromUtf8(option.text));
}

const QString kFileNote =
    QStringLiteral("Umesto DATOTEKA, \"-\" je standardni izlaz (ili ulaz); \"--\" zavrsava opcije.\n");

QString usageText()
{
    QString text = QStringLiteral("Upotreba: pelu-admin [opcije] [komanda [argumenti]]\n\n"
                                  "Bez komande otvara se prozor programa. Baza je u folderu \"data\" "
                                  "tekuceg foldera.\n\nKomande:\n");
    for (const Subcommand &command : kSubcommands)
        text += QStringLiteral("  ") + QString::fromUtf8(command.usage) + u'\n';
    text += QStringLiteral("\nOpcije:\n");
    for (const OptionHelp &option : {OptionHelp{"-h, --help", "ova pomoc (uz komandu: pomoc te komande)"},
                                     OptionHelp{"-v, --version", "verzija programa"}})
        text += optionLines(option);
    for (const OptionHelp &option : kCommonOptions)
        text += optionLines(option);
    for (const OptionHelp &option : kCommandOptions)
        text += optionLines(option);
    text += QStringLiteral("\n") + kFileNote +
            QStringLiteral("Qt opcije (-platform, -style, -reverse, ...) prihvataju se pre komande, kao u svakom Qt "
                           "programu.\nGreska: poruka na standardnom izlazu za greske i izlazni status 1; "
                           "pogresna komandna linija: 2.\n");
    return text;
}

QString commandUsageText(const Subcommand &command)
{
    // Section 1 onwards still starts with the padding that aligns the columns of the full list,
    // hence the trim.
    QString text =
        QStringLiteral("Upotreba: pelu-admin [opcije] %1\n\n%2\n\nOpcije:\n")
            .arg(commandUsage(command), QString::fromUtf8(command.usage).section(QLatin1String("  "), 1).trimmed());
    for (const OptionHelp &option : kCommonOptions)
        text += optionLines(option);
    for (const OptionHelp &option : kCommandOptions) {
        if (command.options.contains(QString::fromUtf8(option.name).section(u' ', 0, 0)))
            text += optionLines(option);
    }
    if (commandUsage(command).contains(QLatin1String("DATOTEKA")))
        text += u'\n' + kFileNote;
    return text;
}

// Compares only the leading words, so arguments may follow: {"device", "write", "Ulaz"} finds
// "device write". "device" alone finds nothing, because a list of one word never equals one of
// two. The result points into kSubcommands and stays valid while the program runs.
const Subcommand *subcommandOf(const QStringList &words)
{
    for (const Subcommand &command : kSubcommands) {
        if (words.mid(0, command.words.size()) == command.words)
            return &command;
    }
    return nullptr;
}

CommandLine answer(int exitCode)
{
    CommandLine result;
    result.answered = true;
    result.exitCode = exitCode;
    return result;
}

// A wrong command line: one line, and where the usage is.
CommandLine wrong(const QString &reason, const Subcommand *command = nullptr)
{
    // Points to the help of the command when it is known; for help itself, to the general usage.
    const QString hint = command && command->words != QStringList{QStringLiteral("help")}
                             ? QStringLiteral("pelu-admin help ") + command->words.join(u' ')
                             : QStringLiteral("pelu-admin --help");
    print(stderr, QStringLiteral("pelu-admin: %1\nPomoc: %2\n").arg(reason, hint));
    return answer(2);
}

// Help and version on standard output; a failed write is an error like any other.
CommandLine printed(const QString &text)
{
    if (print(stdout, text))
        return answer(0);
    print(stderr, QStringLiteral("pelu-admin: standardni izlaz nije primio tekst\n"));
    return answer(1);
}

// Qt's options, before the first argument that is not an option (the subcommand) and before "--",
// in either the "-option value" or the "-option=value" form, with one dash or two; and the rest.
struct QtOptionSplit
{
    QStringList ours;
    QStringList qt;
};

// Keeps the order within both lists. For "pelu-admin -style fusion -C baza list", qt gets "-style
// fusion" and ours gets "pelu-admin -C baza list".
QtOptionSplit splitQtOptions(const QStringList &arguments)
{
    QtOptionSplit split;
    qsizetype i = 0;
    for (; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (i == 0) {
            split.ours << argument;
            continue;
        }
        if (!argument.startsWith(u'-') || argument == QLatin1String("-") || argument == QLatin1String("--"))
            break;
        // The value must move along with its option; left to the next round, the folder after -C
        // would look like the subcommand and end the search for Qt's options. With the value
        // missing, mid gives the option alone and the parser reports it.
        if (kOurOptionsWithValue.contains(argument)) {
            split.ours << arguments.mid(i, 2);
            ++i;
            continue;
        }
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(u'=');
        const bool valueAttached = equals >= 0;
        if (valueAttached)
            name.truncate(equals);
        if (kQtFlags.contains(name) && !valueAttached) {
            split.qt << argument;
            continue;
        }
        if (kQtOptionsWithValue.contains(name)) {
            // "-style=fusion" is one argument, "-style fusion" two, so only the second form skips
            // an extra one.
            split.qt << arguments.mid(i, valueAttached ? 1 : 2);
            if (!valueAttached)
                ++i;
            continue;
        }
        split.ours << argument;
    }
    // The argument that stopped the loop is included, so the parser still sees "--" and ends the
    // options there.
    split.ours << arguments.mid(i);
    return split;
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    // Used through parse(), which reports errors back instead of printing and exiting as process()
    // does. The descriptions stay empty because the help comes from the tables above.
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption userFolder(QStringLiteral("user-folder"), QString());
    const QCommandLineOption directory({QStringLiteral("C"), QStringLiteral("directory")}, QString(),
                                       QStringLiteral("folder"));
    const QCommandLineOption json(QStringLiteral("json"), QString());
    const QCommandLineOption yes(QStringLiteral("yes"), QString());
    const QCommandLineOption passwordFile(QStringLiteral("password-file"), QString(), QStringLiteral("file"));
    const QCommandLineOption wait(QStringLiteral("wait"), QString(), QStringLiteral("seconds"));
    parser.addOptions({help, version, userFolder, directory, json, yes, passwordFile, wait});

    const QtOptionSplit split = splitQtOptions(arguments);
    const bool parsed = parser.parse(split.ours);
    const QStringList positional = parser.positionalArguments();
    // Looked up before the parse result is tested, so that a wrong option after a known command
    // gets the hint for that command.
    const Subcommand *command = subcommandOf(positional);
    if (!parsed) {
        const QStringList unknown = parser.unknownOptionNames();
        return wrong(unknown.isEmpty() ? parser.errorText()
                                       : QStringLiteral("nepoznata opcija '%1'").arg(unknown.first()),
                     command);
    }
    // Handled before the argument count, so "show --help" works without a name. "help device
    // write" drops its first word and "device write --help" drops nothing; both ask for {"device",
    // "write"}. With no words left, the general usage is printed.
    if (parser.isSet(help) || (command && command->words.front() == QLatin1String("help"))) {
        const bool helpCommand = !parser.isSet(help);
        const QStringList asked = helpCommand ? positional.mid(1) : positional;
        if (asked.isEmpty())
            return printed(usageText());
        if (const Subcommand *described = subcommandOf(asked))
            return printed(commandUsageText(*described));
        return wrong(QStringLiteral("nepoznata komanda '%1'").arg(asked.join(u' ')));
    }
    if (parser.isSet(version))
        return printed(QStringLiteral("pelu-admin %1\n").arg(QLatin1StringView(kProgramVersion)));

    CommandLine result;
    result.qtOptions = split.qt;
    result.userFolder = parser.isSet(userFolder);
    result.directory = parser.value(directory);
    if (result.userFolder && parser.isSet(directory))
        return wrong(QStringLiteral("--user-folder i -C (--directory) ne idu zajedno"));
    result.json = parser.isSet(json);
    result.yes = parser.isSet(yes);
    result.passwordFile = parser.value(passwordFile);
    if (parser.isSet(wait)) {
        // toInt gives 0 for text that is not a whole number, which would pass for no waiting; ok
        // tells the two apart. "1.5" and "-3" are both refused, "0" is accepted.
        bool ok = false;
        result.waitSeconds = parser.value(wait).toInt(&ok);
        if (!ok || result.waitSeconds < 0)
            return wrong(QStringLiteral("--wait trazi broj sekundi, a ne '%1'").arg(parser.value(wait)), command);
    }
    // No command means the window, where these options have no meaning. They are refused rather
    // than ignored; the folder options and Qt's remain allowed.
    if (positional.isEmpty()) {
        if (result.json || result.yes || parser.isSet(passwordFile) || parser.isSet(wait))
            return wrong(QStringLiteral("--json, --yes, --password-file i --wait idu samo uz komandu"));
        return result;
    }
    // Comes before the test for an unknown command, since a lone "ulaz.puc" matches no row of
    // kSubcommands. With --json, --yes or a password file it is not taken as a file to open and
    // falls through to that test.
    if (const std::optional<QString> file = configurationFileArgument(positional);
        file && !result.json && !result.yes && result.passwordFile.isEmpty()) {
        result.configurationFile = *file;
        return result;
    }
    if (!command)
        return wrong(QStringLiteral("nepoznata komanda '%1'").arg(positional.join(u' ')));
    // For "device write Ulaz" the sum is 2 + 1, matching three positional words. A name with
    // spaces must therefore be quoted in the shell.
    if (positional.size() != command->words.size() + command->arguments)
        return wrong(QStringLiteral("komanda '%1' trazi: %2").arg(command->words.join(u' '), commandUsage(*command)),
                     command);
    result.command = positional;
    return result;
}

std::optional<QStringList> decodedArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        QString text = QString::fromLocal8Bit(bytes);
        // Bytes that cannot be decoded become a replacement character, which encodes to other
        // bytes: in UTF-8 a lone FF comes back as EF BF BD. Comparing the round trip finds this
        // without examining the encoding itself.
        if (text.toLocal8Bit() != bytes) {
            print(stderr, QStringLiteral("pelu-admin: argument %1 nije ispravan tekst u kodiranju sistema (UTF-8); "
                                         "datoteku sa takvim imenom preimenujte\n")
                              .arg(i));
            return std::nullopt;
        }
        arguments << std::move(text);
    }
    return arguments;
}

bool enterFolder(const QString &folder)
{
    if (!QDir::setCurrent(folder)) {
        print(stderr, QStringLiteral("pelu-admin: ne moze se koristiti folder %1\n").arg(folder));
        return false;
    }
    return true;
}

bool enterUserFolder()
{
    const QString folder = QDir::home().filePath(QStringLiteral("PELU-20USB"));
    // mkpath also succeeds when the folder already exists, so later starts pass here too.
    if (!QDir().mkpath(folder)) {
        print(stderr, QStringLiteral("pelu-admin: ne moze se koristiti folder %1\n").arg(folder));
        return false;
    }
    return enterFolder(folder);
}

bool guardClosedStandardStreams()
{
    bool outputClosed = false;
    // Must run before the program opens other files, which could otherwise get these numbers. open
    // returns the lowest free number, so going up from 0 normally yields the descriptor itself:
    // with only output closed, /dev/null opens as 1.
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(descriptor, F_GETFD) != -1)
            continue;
        outputClosed = outputClosed || descriptor == STDOUT_FILENO;
        const int null = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        // Got another number: dup2 puts /dev/null in the right place, and the extra descriptor is
        // closed.
        if (null >= 0 && null != descriptor) {
            dup2(null, descriptor);
            close(null);
        }
    }
    return outputClosed;
}

bool windowCanShow(const QStringList &qtOptions)
{
    // A platform chosen by the environment or by option counts as enough, since one such as
    // offscreen needs no display. Otherwise a set DISPLAY or WAYLAND_DISPLAY suffices; no
    // connection is tried here.
    const bool platformNamed =
        !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
        std::any_of(qtOptions.cbegin(), qtOptions.cend(), [](const QString &option) {
            return option.startsWith(QLatin1String("-platform")) || option.startsWith(QLatin1String("--platform"));
        });
    if (platformNamed || !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    print(stderr, QStringLiteral("pelu-admin: nema ekrana za prozor (DISPLAY nije postavljen); komande rade i bez "
                                 "njega: pelu-admin --help\n"));
    return false;
}

} // namespace pelu
