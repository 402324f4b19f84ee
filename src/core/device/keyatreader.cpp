/*
 * Asks the device whether a key is at its reader and decides over successive looks when a key
 * counts as newly presented. CaptureTick makes one look per timer tick through NextCaptureStep,
 * which compares the answer from LookAtReader with what the KeyCapture remembers. The same
 * KeyCapture must therefore be passed on each tick of a capture.
 */
#include "keyatreader.h"

#include "framecodec.h"

#include <QTimer>
#include <algorithm>

namespace pelu {

namespace {
constexpr CommandShape kKeyAtReader{3, 2, 11, 100, 100};
}

Frame KeyAtReaderRequest()
{
    return NewRequest(kKeyAtReader);
}

std::optional<KeyAtReader> DecodeKeyAtReader(const DeviceLink &link, const Frame &answer)
{
    if (answer[0] != kKeyAtReader.code) {
        link.beep();
        link.tell(DeviceMessage::Kind::Plain, QStringLiteral("Error: Wrong ID ") + QString::number(answer[0]));
        return std::nullopt;
    }
    KeyAtReader result;
    result.present = answer[2] != 0;
    // The key follows the presence byte and is copied even when no key is present, so callers must
    // check present first.
    std::copy_n(answer.begin() + 3, result.key.size(), result.key.begin());
    return result;
}

bool ReadKeyAtReader(DeviceLink &link, KeyAtReader &result)
{
    Frame answer{};
    if (!Exchange(link, kKeyAtReader, KeyAtReaderRequest(), answer))
        return false;
    const std::optional<KeyAtReader> decoded = DecodeKeyAtReader(link, answer);
    if (!decoded)
        return false;
    result = *decoded;
    return true;
}

ReaderLook LookAtReader(DeviceLink &link)
{
    ReaderLook look;
    if (link.driver().deviceCount(kDeviceSelector) == 0)
        return look;
    // Set before the attempt, so an unopened pipe and a failed query both end as Failed.
    look.outcome = ReaderLook::Outcome::Failed;
    if (!link.TryOpenPipes())
        link.tell(DeviceMessage::Kind::Plain, QStringLiteral("SndRcv: Pipe Error1!"));
    else if (ReadKeyAtReader(link, look.answer))
        look.outcome = ReaderLook::Outcome::Answered;
    link.ClosePipes();
    return look;
}

CaptureStep NextCaptureStep(DeviceLink &link, KeyCapture &capture)
{
    const ReaderLook look = LookAtReader(link);
    CaptureStep step;
    step.goOn = look.outcome != ReaderLook::Outcome::Failed;
    // With no device attached the capture goes on and its memory stays untouched, so unplugging
    // does not count as the key having gone.
    if (look.outcome != ReaderLook::Outcome::Answered)
        return step;
    const bool firstLook = !capture.looked;
    capture.looked = true;
    if (!look.answer.present) {
        // An empty reader ends the passing over, so the same key can be taken again.
        capture.passedOver.reset();
        return step;
    }
    if (look.answer.key == capture.passedOver)
        return step;
    if (firstLook && capture.leftAtReader == KeyCapture::LeftAtReader::PassedOver) {
        capture.firstKeySeen = true;
        capture.passedOver = look.answer.key;
        return step;
    }
    // When key A is first seen, only firstKeySeen is set; the next look takes A and marks it as
    // passed over, and a third look skips it. A different key B is then taken on its first look,
    // because firstKeySeen is not reset.
    if (capture.firstKeySeen) {
        step.key = look.answer.key;
        capture.passedOver = look.answer.key;
    }
    capture.firstKeySeen = true;
    return step;
}

std::optional<KeyIdParts> CaptureTick(QTimer &timer, DeviceLink &link, KeyCapture &capture)
{
    timer.stop();
    const CaptureStep step = NextCaptureStep(link, capture);
    if (!step.goOn)
        return std::nullopt;
    timer.start();
    if (!step.key)
        return std::nullopt;
    return SplitKeyId(KeyIdFromBytes(*step.key));
}

} // namespace pelu
