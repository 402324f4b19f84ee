/*
 * Checks ReadDeviceSummary, which opens the pipes, asks the device for model, capacity, version,
 * identification and access in that order, and closes the pipes again. It hands the growing
 * summary to a callback on the way, and SummaryTree turns a summary, finished or not, into the
 * tree to show. A failed step or a different model ends the questions early, and the summary keeps
 * what was read until then. The tests compare the tree, the messages and the frames sent.
 */
#include "devicesummary.h"
#include "emulateddevice.h"
#include "scripteddialogs.h"

#include <gtest/gtest.h>

using namespace pelu;
using emulator::AnswerFault;
using Kind = Dialogs::Kind;

namespace {

// Compared character by character, including the \r line breaks that fall in the middle of
// sentences.
const QString kMissingIdentification = QStringLiteral(
    "Ne postoji IDENTIFIKACIJA uredjaja!!!\r\rPreporucujemo Vam da odmah upisete u uredjaj identifikaciono\rime. To "
    "moze biti npr. naziv lokacije gde je instaliran, ili slican\rnaziv koji bi asocirao o kojem je uredjaju "
    "rec.\r\rNedostatak identifikacije nece uticati na ispravan rad uredjaja,\rali je dobra praksa imati ga...");

SummaryNode leaf(const QString &text)
{
    return {text, {}};
}

} // namespace

TEST(DeviceSummary, FullSummaryAndItsFrames)
{
    test::ScriptedDialogs dialogs;
    test::EmulatedDevice emulated;
    emulated.state().identification = "Glavni ulaz";
    emulated.state().capacity = 512;
    // The callback is required but does nothing here, as this test looks at the finished summary.
    const DeviceSummary summary = ReadDeviceSummary(emulated.link(), [](const DeviceSummary &) {});
    EXPECT_EQ(SummaryTree(summary),
              (SummaryNode{"PELU",
                           {{"Uredjaj:",
                             {leaf("Model:                           PELU-20USB"),
                              leaf("Max. kljuceva:               512"), leaf("Verzija:                          1.5")}},
                            {"Identifikacija:", {leaf("[Glavni ulaz]")}}}}));
    // Neither a password nor a master key is set, so the device leaves access open.
    EXPECT_TRUE(summary.accessOpen);
    // Byte 0 names the question: 4 model, 6 capacity, 5 version, 8 identification, 1 access. Byte
    // 1 is the frame length of 2.
    EXPECT_EQ(emulated.takeFrames(),
              (QList<QByteArray>{QByteArray("\x04\x02", 2), QByteArray("\x06\x02", 2), QByteArray("\x05\x02", 2),
                                 QByteArray("\x08\x02", 2), QByteArray("\x01\x02", 2)}));
    EXPECT_EQ(emulated.driver().openPipeCount(), 0);
    dialogs.expectNoMessages();
}

TEST(DeviceSummary, EmptyIdentificationWarnsAfterTheTreeShowsIt)
{
    test::ScriptedDialogs dialogs;
    test::EmulatedDevice emulated;
    emulated.state().passwordHash = "x"; // a password is set: access stays closed
    // The tree shown last before the warning came.
    SummaryNode shownTree, treeAtWarning;
    // Taking the messages empties the list, so the first call that finds the warning is the first
    // one after it was shown. At that moment shownTree still holds the tree of the call before,
    // which is what the user saw behind the warning. That is why shownTree is replaced last.
    const DeviceSummary summary = ReadDeviceSummary(emulated.link(), [&](const DeviceSummary &shown) {
        const QList<test::ScriptedDialogs::Message> messages = dialogs.takeMessages();
        if (!messages.isEmpty()) {
            EXPECT_EQ(messages, (QList<test::ScriptedDialogs::Message>{{Kind::Warning, kMissingIdentification}}));
            treeAtWarning = shownTree;
        }
        shownTree = SummaryTree(shown);
    });
    EXPECT_EQ(summary.identification, QString());
    EXPECT_FALSE(summary.accessOpen);
    // An empty identification still gets its node, with empty brackets. If the warning had come
    // before that node was shown, or no callback had followed it, value(1) would give a default
    // node and the comparison would fail.
    EXPECT_EQ(treeAtWarning.children.value(1), (SummaryNode{"Identifikacija:", {leaf("[]")}}));
    dialogs.expectNoMessages();
}

// The model is the first question, and a different one ends the reading there: one frame is sent,
// the tree has the model line alone, and the pipes are closed.
TEST(DeviceSummary, OtherModelShowsOnlyItsModel)
{
    test::ScriptedDialogs dialogs;
    test::EmulatedDevice emulated;
    emulated.state().model = "PELU-10USB";
    const DeviceSummary summary = ReadDeviceSummary(emulated.link(), [](const DeviceSummary &) {});
    dialogs.expectMessages({{Kind::Plain, "Ovaj program iskljucivo radi administraciju uredjaja PELU-20USB\r   i ne "
                                          "moze se primenjivati na drugim uredjajima !!!"}});
    EXPECT_EQ(SummaryTree(summary),
              (SummaryNode{"PELU", {{"Uredjaj:", {leaf("Model:                           PELU-10USB")}}}}));
    EXPECT_EQ(emulated.takeFrames().size(), 1);
    EXPECT_EQ(emulated.driver().openPipeCount(), 0);
}

// A failure leaves the tree as far as it was built; the pipes end closed.
TEST(DeviceSummary, FailuresStopWhereTheyHappen)
{
    test::ScriptedDialogs dialogs;
    struct Case
    {
        const char *name;
        std::function<void(emulator::EmulatedDriver &)> fault;
        QList<test::ScriptedDialogs::Message> messages;
        // Lines under the device node, or -1 when the tree has no nodes at all because nothing was
        // read.
        int deviceLines;
        bool identification;
    };
    // The number given to faultAnswer is how many answers pass before the fault. With 2, model and
    // capacity arrive and the version answer is spoiled, so 2 device lines remain.
    // unplugAfterFrames(4) lets four questions through and fails the fifth, the one about access,
    // when the identification is already in the tree.
    const Case cases[] = {
        {"pipes do not open", [](auto &d) { d.unplug(); }, {{Kind::Error, "SndRcv: Pipe Error!"}}, -1, false},
        {"unplugged after the model",
         [](auto &d) { d.unplugAfterFrames(1); },
         {{Kind::Plain, "SndRcv: SendDelay Error!"}},
         1,
         false},
        {"capacity echo wrong",
         [](auto &d) { d.faultAnswer(AnswerFault::wrongEcho(255), 1); },
         {{Kind::Error, "Error: Wrong ID 255"}},
         1,
         false},
        {"version long",
         [](auto &d) { d.faultAnswer(AnswerFault::longer(2), 2); },
         {{Kind::Plain, "SndRcv: Incorrect Receive Length Error!"}},
         2,
         false},
        {"identification stalled",
         [](auto &d) { d.faultAnswer(AnswerFault::stalled(), 3); },
         {{Kind::Plain, "SndRcv: ReceiveDelay Error!"}, {Kind::Plain, "Error Code :121"}},
         3,
         false},
        {"unplugged at the access question",
         [](auto &d) { d.unplugAfterFrames(4); },
         {{Kind::Plain, "SndRcv: SendDelay Error!"}},
         3,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::EmulatedDevice emulated;
        // Without an identification the warning about it would join the messages of the last case.
        emulated.state().identification = "Ulaz";
        // Must come before the read, because the counts start with the first frame sent from here
        // on.
        c.fault(emulated.driver());
        const DeviceSummary summary = ReadDeviceSummary(emulated.link(), [](const DeviceSummary &) {});
        dialogs.expectMessages(c.messages);
        const SummaryNode tree = SummaryTree(summary);
        EXPECT_EQ(tree.children.isEmpty() ? -1 : tree.children[0].children.size(), c.deviceLines);
        EXPECT_EQ(tree.children.size() == 2, c.identification);
        // Access counts as closed unless the device has said otherwise, also when the question was
        // not reached.
        EXPECT_FALSE(summary.accessOpen);
        EXPECT_EQ(emulated.driver().openPipeCount(), 0);
    }
}
