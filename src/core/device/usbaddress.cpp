/*
 * Turns the textual device selector and endpoint name into the numbers that USB calls need. Both
 * parsers accept one strict form and give nothing for the rest, null included. They share Number
 * for the digits, after checking prefix and length themselves.
 */
#include "usbaddress.h"

#include <QByteArray>
#include <QByteArrayView>

namespace pelu {

namespace {

// Digits only: no sign, blank or base prefix.
std::optional<uint> Number(QByteArrayView digits, int base)
{
    uint value = 0;
    for (const char c : digits) {
        // A character that is no digit gets the value of base and so fails the next test, as does
        // 'a' (10) in base 10.
        const int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : base;
        if (digit >= base)
            return std::nullopt;
        // Cannot overflow here: callers pass at most four hexadecimal or two decimal digits.
        value = value * base + digit;
    }
    return value;
}

// A prefix and four hexadecimal digits, in lower case.
std::optional<std::uint16_t> HexField(QByteArrayView text, QByteArrayView prefix)
{
    // The exact length rules out missing and surplus digits.
    if (text.size() != prefix.size() + 4 || !text.startsWith(prefix))
        return std::nullopt;
    const std::optional<uint> value = Number(text.sliced(prefix.size()), 16);
    if (!value)
        return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

} // namespace

std::optional<UsbDeviceIds> ParseDeviceSelector(const char *selector)
{
    if (!selector)
        return std::nullopt;
    const QByteArray text = QByteArray(selector).toLower();
    // Splits at the first separator; anything after the product's four digits makes its field too
    // long.
    const qsizetype separator = text.indexOf('&');
    if (separator < 0)
        return std::nullopt;
    const std::optional<std::uint16_t> vendor = HexField(QByteArrayView(text).first(separator), "vid_");
    const std::optional<std::uint16_t> product = HexField(QByteArrayView(text).sliced(separator + 1), "pid_");
    if (!vendor || !product)
        return std::nullopt;
    return UsbDeviceIds{*vendor, *product};
}

std::optional<std::uint8_t> EndpointAddress(const char *endpoint, int direction)
{
    constexpr QByteArrayView kPrefix = "\\MCHP_EP";
    if (!endpoint || (direction != 0 && direction != 1))
        return std::nullopt;
    const QByteArrayView text(endpoint);
    // The prefix is case-sensitive and one or two digits must follow, so a leading zero as in 01
    // passes.
    if (!text.startsWith(kPrefix) || text.size() == kPrefix.size() || text.size() > kPrefix.size() + 2)
        return std::nullopt;
    const std::optional<uint> number = Number(text.sliced(kPrefix.size()), 10);
    if (!number || *number == 0 || *number > 15)
        return std::nullopt;
    // Bit 7 marks the direction to the host: endpoint 2 gives 0x02 or 0x82.
    return static_cast<std::uint8_t>(*number | (direction == 1 ? 0x80 : 0x00));
}

} // namespace pelu
