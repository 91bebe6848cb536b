// libFuzzer target for the strict whole-number conversion: the input bytes are
// read as UTF-8, a failure must leave the value as it was, and the result must
// match a plain model of the rule.

#include "platform/toolkit/Convert.h"

#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

void check(bool ok, const char* what, const QString& text)
{
    if (ok)
        return;
    std::fprintf(stderr, "%s for text \"%s\"\n", what, text.toUtf8().constData());
    std::abort();
}

int digitOf(char16_t c, int base)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (base == 16 && c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (base == 16 && c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The rule as written for users: blanks in front, one sign, then decimal
// digits, or hexadecimal ones behind "$" or "0x"/"0X"; nothing else, and the
// number must fit in an int. Every character outside ASCII fails it.
std::optional<int> expectedValue(const QString& text)
{
    const std::u16string s = text.toStdU16String();
    std::size_t i = s.find_first_not_of(u' ');
    if (i == std::u16string::npos)
        return std::nullopt;
    bool negative = false;
    if (s[i] == u'+' || s[i] == u'-')
        negative = s[i++] == u'-';
    int base = 10;
    if (s.compare(i, 1, u"$") == 0) {
        base = 16;
        i += 1;
    } else if (s.compare(i, 2, u"0x") == 0 || s.compare(i, 2, u"0X") == 0) {
        base = 16;
        i += 2;
    }
    if (i >= s.size())
        return std::nullopt;
    constexpr std::int64_t kPastRange = std::int64_t(1) << 32; // saturates here
    std::int64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        const int digit = digitOf(s[i], base);
        if (digit < 0)
            return std::nullopt;
        magnitude = std::min(magnitude * base + digit, kPastRange);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return int(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    // A value that no short input converts to, to see that failure leaves it.
    constexpr int untouched = -123456789;
    int value = untouched;
    const bool ok = platform::tryStrToInt(text, value);
    check(ok || value == untouched, "failed conversion changed the value", text);

    const std::optional<int> expected = expectedValue(text);
    check(ok == expected.has_value(), ok ? "accepted against the rule" : "refused against the rule", text);
    check(!ok || value == *expected, "value differs from the rule", text);
    return 0;
}
