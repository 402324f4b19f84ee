// A configuration file opened with the program from the desktop: the command line takes it, and the
// start offers its import as the import command does.
#include "configurationfileargument.h"
#include "mainformfixture.h"

#include <QDir>

namespace pelu::test {
namespace {

TEST(ConfigurationFileArgument, OnlyOneFileEndingInPucIsTaken)
{
    // A relative argument is expected back as an absolute path, so the expected values are built
    // from the directory the test runs in.
    const QString here = QDir::currentPath();
    const struct
    {
        // The ending counts in either case, and the name's own case is kept. It has to be the last
        // one and have a name before it, so "Ulaz.puc.txt" and ".puc" give nothing. Two files give
        // nothing too, not the first of them.
        QStringList arguments;
        std::optional<QString> file;
    } cases[] = {
        {{"Ulaz.puc"}, here + "/Ulaz.puc"},
        {{"Konfiguracije/ULAZ.PUC"}, here + "/Konfiguracije/ULAZ.PUC"},
        {{"/tmp/a b/Ulaz.puc"}, "/tmp/a b/Ulaz.puc"},
        {{}, std::nullopt},
        {{"Ulaz.puc", "Izlaz.puc"}, std::nullopt},
        {{"Ulaz.xml"}, std::nullopt},
        {{"Ulaz.puc.txt"}, std::nullopt},
        {{".puc"}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(configurationFileArgument(c.arguments), c.file) << c.arguments.join(' ').toStdString();
}

using OpenedFile = MainFormTest;

TEST_F(OpenedFile, IsOfferedForImportAndAddedOnYes)
{
    startMainForm();
    fillStore({{.name = QStringLiteral("Postojeca")}});
    const QString file = QStringLiteral(PELU_TEST_DATA "/configs/earlier-tool.puc");

    // The answer is set before the call because the question comes up inside it.
    m_dialogs->answerConfirm(false);
    form().importConfigurationFile(file);
    ASSERT_EQ(m_dialogs->takeQuestions().size(), 1);
    EXPECT_EQ(configNames(), QStringList{"Postojeca"});
    EXPECT_TRUE(m_dialogs->takeFileRequests().isEmpty()) << "no open dialog for a file already chosen";

    m_dialogs->answerConfirm(true);
    form().importConfigurationFile(file);
    EXPECT_EQ(m_dialogs->takeQuestions().size(), 1);
    // Postojeca alone makes one, so a larger count means the file's configurations were added
    // beside it.
    EXPECT_GT(configNames().size(), 1);
    // What the import says or sounds afterwards is taken out without being judged.
    m_dialogs->takeBeeps();
    m_dialogs->takeMessages();
}

} // namespace
} // namespace pelu::test
