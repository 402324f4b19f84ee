/*
 * Ends a main form's session through endSession() and judges the result by the bytes of
 * data/Database.xml. Each test first brings the form into one state: a command window left open, a
 * description half typed, or a store that could not be loaded. An empty string is the expected
 * answer in all three.
 */
#include "descriptionmemo.h"
#include "mainformfixture.h"

#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QTest>

namespace pelu::test {
namespace {

using SessionEnd = MainFormTest;

// The path is relative, so it follows the current directory. An unreadable file gives an empty
// array, which fails the checks below.
QByteArray storeFile()
{
    QFile file(QStringLiteral("data/Database.xml"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(SessionEnd, SavesWhatWasAcceptedAndDropsWhatAnOpenCommandWindowHolds)
{
    startMainForm();
    fillStore({{"Ulaz", 1, 3, 10}});
    form().show();
    form().action("actSettings")->trigger();
    QWidget *editor = openWindow("frmConfigForm");
    ASSERT_NE(editor, nullptr);
    // The 5 stays in the window unconfirmed; the file must still show OnTime 3 from fillStore.
    editor->findChild<QSpinBox *>("sedtLT_Hours")->setValue(5);

    EXPECT_EQ(form().endSession(), QString());

    const QByteArray saved = storeFile();
    EXPECT_TRUE(saved.contains(R"(DeviceConfigID="Ulaz")")) << saved.constData();
    EXPECT_TRUE(saved.contains(R"(OnTime="3")")) << saved.constData();
}

TEST_F(SessionEnd, KeepsTheDescriptionBeingTypedInTheMainWindow)
{
    startMainForm();
    fillStore({{"Ulaz"}});
    form().show();
    auto *memo = child<DescriptionMemo>("DBMemo");
    memo->startEdit();
    QTest::keyClicks(memo, "novi opis");

    EXPECT_EQ(form().endSession(), QString());

    EXPECT_TRUE(storeFile().contains(R"(Memo="novi opis")")) << storeFile().constData();
}

TEST_F(SessionEnd, WritesNothingAfterAFailedStart)
{
    QDir().mkdir(QStringLiteral("data"));
    QFile broken(QStringLiteral("data/Database.xml"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a data packet");
    broken.close();
    startMainForm();
    ASSERT_EQ(m_dialogs->takeMessages().size(), 1);

    EXPECT_EQ(form().endSession(), QString());

    EXPECT_EQ(storeFile(), "not a data packet");
}

} // namespace
} // namespace pelu::test
