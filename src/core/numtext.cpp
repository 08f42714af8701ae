#include "numtext.h"

#include "fpenv.h"

#include <array>
#include <cassert>
#include <cstdint>

namespace varianza {

namespace {

// The powers of ten the scaling multiplies or divides by, each the extended
// value nearest to the exact power (exact up to 10^27, the largest power of
// ten whose odd part 5^27 fits in 64 bits). They are bit patterns, not
// decimal literals, so no compiler's conversion can put them an ulp off.
constexpr std::array<ExtendedBits, 32> kSmallPowers {{
    {0x3FFF, 0x8000000000000000ULL}, // 1e0
    {0x4002, 0xA000000000000000ULL}, // 1e1
    {0x4005, 0xC800000000000000ULL}, // 1e2
    {0x4008, 0xFA00000000000000ULL}, // 1e3
    {0x400C, 0x9C40000000000000ULL}, // 1e4
    {0x400F, 0xC350000000000000ULL}, // 1e5
    {0x4012, 0xF424000000000000ULL}, // 1e6
    {0x4016, 0x9896800000000000ULL}, // 1e7
    {0x4019, 0xBEBC200000000000ULL}, // 1e8
    {0x401C, 0xEE6B280000000000ULL}, // 1e9
    {0x4020, 0x9502F90000000000ULL}, // 1e10
    {0x4023, 0xBA43B74000000000ULL}, // 1e11
    {0x4026, 0xE8D4A51000000000ULL}, // 1e12
    {0x402A, 0x9184E72A00000000ULL}, // 1e13
    {0x402D, 0xB5E620F480000000ULL}, // 1e14
    {0x4030, 0xE35FA931A0000000ULL}, // 1e15
    {0x4034, 0x8E1BC9BF04000000ULL}, // 1e16
    {0x4037, 0xB1A2BC2EC5000000ULL}, // 1e17
    {0x403A, 0xDE0B6B3A76400000ULL}, // 1e18
    {0x403E, 0x8AC7230489E80000ULL}, // 1e19
    {0x4041, 0xAD78EBC5AC620000ULL}, // 1e20
    {0x4044, 0xD8D726B7177A8000ULL}, // 1e21
    {0x4048, 0x878678326EAC9000ULL}, // 1e22
    {0x404B, 0xA968163F0A57B400ULL}, // 1e23
    {0x404E, 0xD3C21BCECCEDA100ULL}, // 1e24
    {0x4052, 0x84595161401484A0ULL}, // 1e25
    {0x4055, 0xA56FA5B99019A5C8ULL}, // 1e26
    {0x4058, 0xCECB8F27F4200F3AULL}, // 1e27
    {0x405C, 0x813F3978F8940984ULL}, // 1e28
    {0x405F, 0xA18F07D736B90BE5ULL}, // 1e29
    {0x4062, 0xC9F2C9CD04674EDFULL}, // 1e30
    {0x4065, 0xFC6F7C4045812296ULL}, // 1e31
}};

// 10^(32*i), i = 1 .. 15.
constexpr std::array<ExtendedBits, 15> kMidPowers {{
    {0x4069, 0x9DC5ADA82B70B59EULL}, // 1e32
    {0x40D3, 0xC2781F49FFCFA6D5ULL}, // 1e64
    {0x413D, 0xEFB3AB16C59B14A3ULL}, // 1e96
    {0x41A8, 0x93BA47C980E98CE0ULL}, // 1e128
    {0x4212, 0xB616A12B7FE617AAULL}, // 1e160
    {0x427C, 0xE070F78D3927556BULL}, // 1e192
    {0x42E7, 0x8A5296FFE33CC930ULL}, // 1e224
    {0x4351, 0xAA7EEBFB9DF9DE8EULL}, // 1e256
    {0x43BB, 0xD226FC195C6A2F8CULL}, // 1e288
    {0x4426, 0x81842F29F2CCE376ULL}, // 1e320
    {0x4490, 0x9FA42700DB900AD2ULL}, // 1e352
    {0x44FA, 0xC4C5E310AEF8AA17ULL}, // 1e384
    {0x4564, 0xF28A9C07E9B09C59ULL}, // 1e416
    {0x45CF, 0x957A4AE1EBF7F3D4ULL}, // 1e448
    {0x4639, 0xB83ED8DC0795A262ULL}, // 1e480
}};

// 10^(512*j), j = 1 .. 9; 10^5120 is beyond the extended range (about 1.19e4932).
constexpr std::array<ExtendedBits, 9> kBigPowers {{
    {0x46A3, 0xE319A0AEA60E91C7ULL}, // 1e512
    {0x4D48, 0xC976758681750C17ULL}, // 1e1024
    {0x53ED, 0xB2B8353B3993A7E4ULL}, // 1e1536
    {0x5A92, 0x9E8B3B5DC53D5DE5ULL}, // 1e2048
    {0x6137, 0x8CA554C020A1F0A6ULL}, // 1e2560
    {0x67DB, 0xF9895D25D88B5A8BULL}, // 1e3072
    {0x6E80, 0xDD5DC8A2BF27F3F8ULL}, // 1e3584
    {0x7525, 0xC46052028A20979BULL}, // 1e4096
    {0x7BCA, 0xAE3511626ED559F0ULL}, // 1e4608
}};

// A negative power this large makes every accumulator zero.
constexpr int kZeroingPower = 5120;

const Extended kTen = extendedFromInt(10);
const Extended kRoundScale = extendedFromInt(100000);
// 1e19, exact: the sum y + 1e19 lies where consecutive extended values are
// exactly 1 apart (2^63 to 2^64), so the sum rounds y to an integer.
const Extended kRoundOffset = extendedFromBits({0x403E, 0x8AC7230489E80000ULL});
// The extended value nearest to 1e-5, slightly below it: a multiplication
// by it, not a division by 100000, brings the rounded value back.
const Extended kDescale = extendedFromBits({0x3FEE, 0xA7C5AC471B478423ULL});

constexpr std::uint64_t kTenTo15 = 1000000000000000ULL;
constexpr std::uint64_t kTenTo17 = 100000000000000000ULL;
constexpr std::uint64_t kTenTo18 = 1000000000000000000ULL;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// floor(a / b) for b > 0.
int floorDiv(int a, int b)
{
    const int q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

} // namespace

Extended powerOfTen(int e)
{
    if (e >= 0 && e < 32)
        return extendedFromBits(kSmallPowers[static_cast<std::size_t>(e)]);
    if (e % 512 == 0 && e / 512 >= 1 && e / 512 <= 9)
        return extendedFromBits(kBigPowers[static_cast<std::size_t>(e / 512 - 1)]);
    assert(e % 32 == 0 && e / 32 >= 1 && e / 32 <= 15);
    return extendedFromBits(kMidPowers[static_cast<std::size_t>(e / 32 - 1)]);
}

Extended scaleByPowerOfTen(Extended value, int n)
{
    const int m = n < 0 ? -n : n;
    assert(m < kZeroingPower);
    const auto apply = [&](const ExtendedBits &power) {
        value = n > 0 ? value * extendedFromBits(power) : value / extendedFromBits(power);
    };
    apply(kSmallPowers[static_cast<std::size_t>(m % 32)]);
    if ((m / 32) % 16 != 0)
        apply(kMidPowers[static_cast<std::size_t>((m / 32) % 16 - 1)]);
    if (m / 512 != 0)
        apply(kBigPowers[static_cast<std::size_t>(m / 512 - 1)]);
    return value;
}

namespace {

// A text the number syntax accepts, taken apart: the digits before and
// after the separator, in the order they were read, and the exponent as it
// was written.
//   "  -2,5e1  " -> negative, integer "2", fraction "5", exponent 1
//   ",5"         -> integer "", fraction "5", exponent 0
struct NumberSyntax {
    bool negative = false;
    std::string_view integerDigits;
    std::string_view fractionDigits;
    int exponent = 0;
};

// Reads the number syntax; no value if the text does not follow it.
std::optional<NumberSyntax> readNumberSyntax(std::string_view text, char separator)
{
    NumberSyntax number;
    const std::size_t end = text.size();
    std::size_t i = 0;
    while (i < end && text[i] == ' ')
        ++i;

    if (i < end && (text[i] == '+' || text[i] == '-')) {
        number.negative = text[i] == '-';
        ++i;
    }

    const auto digitsFrom = [&](std::size_t start) {
        while (i < end && isDigit(text[i]))
            ++i;
        return text.substr(start, i - start);
    };
    number.integerDigits = digitsFrom(i);
    bool consumed = !number.integerDigits.empty();
    if (i < end && text[i] == separator) {
        ++i;
        consumed = true;
        number.fractionDigits = digitsFrom(i);
    }
    if (!consumed)
        return std::nullopt;

    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exponentNegative = false;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            exponentNegative = text[i] == '-';
            ++i;
        }
        // The exponent stops growing once it reaches 500, so at most four of
        // its digits are read: "1e4999" is read whole, "1e5000" leaves the
        // last "0" unread and fails below.
        while (i < end && isDigit(text[i])) {
            number.exponent = number.exponent * 10 + (text[i] - '0');
            ++i;
            if (number.exponent >= 500)
                break;
        }
        if (exponentNegative)
            number.exponent = -number.exponent;
    }

    while (i < end && text[i] == ' ')
        ++i;
    if (i != end)
        return std::nullopt;
    return number;
}

// The value of a number read by the syntax: every digit goes into one
// accumulator, which is then scaled by the power of ten. No value when the
// arithmetic overflows.
std::optional<Extended> valueOf(const NumberSyntax &number)
{
    const FpFlagsGuard keepCallerFlags;
    clearFpFlags();

    Extended accumulator = extendedFromInt(0);
    const auto addDigits = [&](std::string_view digits) {
        for (const char digit : digits) {
            accumulator = accumulator * kTen;
            accumulator = accumulator + extendedFromInt(digit - '0');
        }
    };
    addDigits(number.integerDigits);
    addDigits(number.fractionDigits);

    // Fraction digits are bounded by the text's length, far from int's range.
    const long long n = static_cast<long long>(number.exponent) - static_cast<long long>(number.fractionDigits.size());
    Extended value;
    if (n <= -kZeroingPower)
        value = extendedFromInt(0);
    else
        value = scaleByPowerOfTen(accumulator, static_cast<int>(n));
    if (number.negative)
        value = -value;

    settle(accumulator, value);
    if ((raisedFpFlags() & (kFpOverflow | kFpInvalid)) != 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<Extended> parseExtended(std::string_view text, char separator)
{
    const std::optional<NumberSyntax> number = readNumberSyntax(text, separator);
    if (!number)
        return std::nullopt;
    return valueOf(*number);
}

Extended RoundTo5(Extended x)
{
    Extended y = x * kRoundScale;
    y = y + kRoundOffset;
    y = y - kRoundOffset;
    return y * kDescale;
}

namespace {

// A positive value's 15 significant digits, trailing zeros dropped, and
// where the decimal point goes: value = 0.digits * 10^pointPosition.
//   1234.5 -> "12345", 4      0.00005 -> "5", -4      1e15 -> "1", 16
struct SignificantDigits {
    std::string digits;
    int pointPosition;
};

// For a positive normal value.
SignificantDigits significantDigits(Extended magnitude)
{
    // log10(2) * 65536 = 19728.3; the estimate is exact or one too low.
    int e = floorDiv((biasedExponent(magnitude) - ExtendedBits::kBias) * 19728, 65536) + 1;
    std::uint64_t n = roundToUnsigned(scaleByPowerOfTen(magnitude, 18 - e));
    while (n >= kTenTo18) {
        n = roundToUnsigned(extendedFromUnsigned(n) / kTen);
        ++e;
    }
    // Not reached for extended values; keeps the 18 digits below whole.
    while (n < kTenTo17) {
        n *= 10;
        --e;
    }

    // Round the 18 digits to 15 on the 16th digit alone.
    std::uint64_t digits15 = n / 1000;
    if ((n / 100) % 10 >= 5)
        ++digits15;
    if (digits15 == kTenTo15) {
        digits15 /= 10;
        ++e;
    }
    std::string digits = std::to_string(digits15);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    return {digits, e};
}

// The digits laid out as the general format writes them: plain from 0,0001
// up to 15 digits before the separator, with an exponent outside.
std::string layOut(bool negative, const SignificantDigits &number, char separator)
{
    const std::string &digits = number.digits;
    const int e = number.pointPosition;
    const int count = static_cast<int>(digits.size());

    std::string text = negative ? "-" : "";
    if (e > 15 || e < -3) {
        text += digits[0];
        if (count > 1) {
            text += separator;
            text.append(digits, 1);
        }
        text += 'E';
        text += std::to_string(e - 1);
    } else if (e <= 0) {
        text += '0';
        text += separator;
        text.append(static_cast<std::size_t>(-e), '0');
        text += digits;
    } else {
        if (count <= e) {
            text += digits;
            text.append(static_cast<std::size_t>(e - count), '0');
        } else {
            text.append(digits, 0, static_cast<std::size_t>(e));
            text += separator;
            text.append(digits, static_cast<std::size_t>(e));
        }
    }
    return text;
}

} // namespace

std::string formatGeneral(Extended value, char separator)
{
    const int biased = biasedExponent(value);
    const bool negative = signBit(value);
    if (biased == static_cast<int>(ExtendedBits::kMaxExponent)) {
        if (bitsOf(value).significand << 1 != 0)
            return "NAN";
        return negative ? "-INF" : "INF";
    }
    if (biased == 0)
        return "0"; // zero of either sign, and every subnormal number

    const FpFlagsGuard keepCallerFlags;
    return layOut(negative, significantDigits(negative ? -value : value), separator);
}

bool separatorIsUsable(char candidate)
{
    const auto byte = static_cast<unsigned char>(candidate);
    // Control characters: C0, DEL and Latin-1's C1 range.
    if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0))
        return false;
    switch (candidate) {
    case ' ':
    case '+':
    case '-':
    case 'E':
    case 'e':
        return false;
    default:
        return !isDigit(candidate);
    }
}

} // namespace varianza
