#include "core/numtext.h"

#include "test_support.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>

namespace varianza {
namespace {

using NumTextTest = test::CoreTest;
using test::sameBits;

// glibc's strtold is correctly rounded; the "C" locale makes '.' its separator.
Extended reference(const std::string &text)
{
    return test::strtoldReference(text);
}

// The reference itself where long double is wider than the extended format:
// 2^64 + 1 lies halfway between the extended values 2^64 and 2^64 + 2, and a
// quad holds it exactly, so the three texts below all give the quad 2^64 + 1.
// Only the exact value decides: a true tie goes to the even 2^64, a hair
// above goes up, a hair below goes down.
TEST_F(NumTextTest, ReferenceRoundsMidpointsByTheExactValue)
{
    const ExtendedBits twoTo64 {0x403F, 0x8000000000000000ULL};
    const ExtendedBits twoTo64Plus2 {0x403F, 0x8000000000000001ULL};
    const std::pair<const char *, ExtendedBits> cases[] = {
        {"18446744073709551617", twoTo64},
        {"18446744073709551617.000000000000000000000000000000000001", twoTo64Plus2},
        {"18446744073709551616.999999999999999999999999999999999999", twoTo64},
    };
    for (const auto &[text, bits] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(bitsOf(reference(text)), bits);
    }
}

TEST_F(NumTextTest, PowerTablesHoldTheNearestValues)
{
    std::vector<int> exponents;
    for (int e = 0; e < 32; ++e)
        exponents.push_back(e);
    for (int i = 1; i <= 15; ++i)
        exponents.push_back(32 * i);
    for (int j = 1; j <= 9; ++j)
        exponents.push_back(512 * j);
    for (int e : exponents) {
        SCOPED_TRACE(e);
        EXPECT_TRUE(sameBits(powerOfTen(e), reference("1e" + std::to_string(e))));
    }
}

struct ParseCase {
    const char *text;
    std::optional<Extended> value; // nullopt: not a number
};

const ParseCase kParseCases[] = {
    {"0,5", test::ext(0.5L)},
    {",5", test::ext(0.5L)},
    {",", test::ext(0.0L)},
    {"5,", test::ext(5.0L)},
    {"1", test::ext(1.0L)},
    {"  -2,5e1  ", test::ext(-25.0L)},
    {"+0,25", test::ext(0.25L)},
    {"0,5e", test::ext(0.5L)},
    {"0,5E+1", test::ext(5.0L)},
    {"01,25", test::ext(1.25L)},
    {"0e5", test::ext(0.0L)},
    {"00", test::ext(0.0L)},
    {"0 ", test::ext(0.0L)},
    {"1e4999", std::nullopt},    // read whole, beyond the range
    {"0e4999", test::ext(0.0L)}, // read whole, zero stays zero
    {"1e5000", std::nullopt},    // the exponent stops at 500: "0" is left unread
    {"0e5000", std::nullopt},
    {"01e4932", test::ext(0xd.72cb2a95c7ef6cdp+16380L)},
    {"01e4933", std::nullopt},                           // beyond the extended range
    {"1e-4940", test::ext(0x0.000000663278e62p-16385L)}, // subnormal, accepted
    {"1e-4999", test::ext(0.0L)},
    {"1e-6000", std::nullopt}, // "1e-600" is read, the last "0" is left
    {"0.5", std::nullopt},     // '.' is no separator when ',' is
    {"1.000", std::nullopt},   // and no thousands separator either
    {"", std::nullopt},
    {" ", std::nullopt},
    {"-", std::nullopt},
    {"e5", std::nullopt},
    {"- 1", std::nullopt},
    {"1 e5", std::nullopt},
    {"\t1", std::nullopt}, // only the space counts as blank
    {"1,2,3", std::nullopt},
    {"abc", std::nullopt},
    {"0x10", std::nullopt},
    {"inf", std::nullopt},
};

TEST_F(NumTextTest, ParseFollowsTheNumberSyntax)
{
    for (const ParseCase &c : kParseCases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const std::optional<Extended> value = parseExtended(c.text, ',');
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value) {
            EXPECT_TRUE(sameBits(*value, *c.value));
        }
    }
}

TEST_F(NumTextTest, ParseKeepsTheSignOfZero)
{
    // A power of ten of -5120 or below gives zero at once, whatever the digits.
    const std::string tiny = "-9," + std::string(120, '9') + "e-4999";
    EXPECT_TRUE(sameBits(*parseExtended(tiny, ','), test::ext(-0.0L)));
    EXPECT_TRUE(signBit(*parseExtended("-0", ',')));
    EXPECT_FALSE(signBit(*parseExtended("0", ',')));
}

TEST_F(NumTextTest, ParseLeavesTheCallersFlagsAsTheyWere)
{
    clearFpFlags();
    EXPECT_FALSE(parseExtended("01e4933", ','));
    EXPECT_EQ(raisedFpFlags(), 0U);

    Extended big = test::ext(0xd.1ba8323fe558c61p+13284L); // 1e4000
    settle(big);
    Extended overflow = big * big;
    settle(overflow);
    ASSERT_EQ(raisedFpFlags(), kFpOverflow);
    EXPECT_TRUE(parseExtended("0,5", ','));
    EXPECT_EQ(raisedFpFlags(), kFpOverflow);
}

// For at most 19 digits and a power of ten within +-27 the accumulator and
// the power are exact, so one rounding remains and the result is the
// correctly rounded value.
TEST_F(NumTextTest, ShortTextsParseCorrectlyRounded)
{
    std::mt19937_64 random(4096);
    std::uniform_int_distribution<int> digitCount(1, 19);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> power(-27, 27);
    for (char separator : {',', '.'}) {
        for (int i = 0; i < 200000; ++i) {
            const int count = digitCount(random);
            std::string digits;
            for (int j = 0; j < count; ++j)
                digits += static_cast<char>('0' + digit(random));
            // Split the digits into integer and fraction part and pick an
            // exponent so that the overall power stays within +-27.
            const int fraction = std::uniform_int_distribution<int>(0, count)(random);
            const int n = power(random);
            const int exponent = n + fraction;
            const std::string integerPart = digits.substr(0, static_cast<std::size_t>(count - fraction));
            const std::string fractionPart = digits.substr(static_cast<std::size_t>(count - fraction));
            const std::string ours = integerPart + separator + fractionPart + "e" + std::to_string(exponent);
            const std::string theirs = integerPart + "." + fractionPart + "e" + std::to_string(exponent);
            const std::optional<Extended> value = parseExtended(ours, separator);
            ASSERT_TRUE(value) << ours;
            ASSERT_TRUE(sameBits(*value, reference(theirs))) << ours;
        }
    }
}

struct FormatCase {
    Extended value;
    const char *text;
};

const FormatCase kFormatCases[] = {
    {test::ext(2.0L), "2"},
    {test::ext(0.5L), "0,5"},
    {test::ext(10000.0L), "10000"},
    {test::ext(0.0L), "0"},
    {test::ext(-0.0L), "0"},
    {test::ext(0x1p-16400L), "0"}, // subnormal
    {test::ext(-1234.5L), "-1234,5"},
    {test::ext(123456789012345.0L), "123456789012345"},
    {test::ext(1234567890123456.0L), "1,23456789012346E15"},
    {test::ext(1e15L), "1E15"},
    {test::ext(999999999999999.5L), "1E15"}, // the carry runs out of the first digit
    {test::ext(12345678.0L), "12345678"},
    {test::ext(0x8.3126e978d4fdf3bp-13L), "0,001"},       // 1e-3
    {test::ext(0xa.1cef240fa9c12f1p-13L), "0,0012345"},   // 0.0012345
    {test::ext(0x8.f596b3002c1a5e2p+994L), "1,5E300"},    // 1.5e300
    {test::ext(-0xd.64d3d9db981787dp-999L), "-2,5E-300"}, // -2.5e-300
    {test::ext(0x1.fffffffffffffffep16383L), "1,18973149535723E4932"},
    {test::ext(0x1p-16382L), "3,36210314311209E-4932"},
};

TEST_F(NumTextTest, FormatWritesFifteenSignificantDigits)
{
    for (const FormatCase &c : kFormatCases) {
        SCOPED_TRACE(test::describe(c.value));
        EXPECT_EQ(formatGeneral(c.value, ','), c.text);
    }
    EXPECT_EQ(formatGeneral(test::ext(-1234.5L), '.'), "-1234.5");
    EXPECT_EQ(formatGeneral(test::ext(1e15L), '.'), "1E15");
}

// The documented examples go through the conversion in both directions.
TEST_F(NumTextTest, FormatOfParsedDecimals)
{
    const std::pair<const char *, const char *> cases[] = {
        {"3,33333", "3,33333"},
        {"0,0001", "0,0001"},
        {"0,00005", "5E-5"},
        {"0,00001", "1E-5"},
        {"0,00009", "9E-5"},
        {"9999999999,99999", "9999999999,99999"},
        {"1e10", "10000000000"},
        {"12345678901,23456", "12345678901,2346"},
    };
    for (const auto &[in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(formatGeneral(*parseExtended(in, ','), ','), out);
    }
}

// Every finite value written in the 15-digit form reads back within the
// precision of those 15 digits.
TEST_F(NumTextTest, FormattedTextsParseBackNearby)
{
    std::mt19937_64 random(15);
    for (int i = 0; i < 100000; ++i) {
        const ExtendedBits bits {static_cast<std::uint16_t>(1 + random() % 32766), (random() | 0x8000000000000000ULL)};
        const Extended value = extendedFromBits(bits);
        const std::string text = formatGeneral(value, ',');
        const std::optional<Extended> back = parseExtended(text, ',');
        ASSERT_TRUE(back) << text;
        const Extended relative = (*back - value) / value;
        const Extended bound = test::ext(6e-15);
        ASSERT_TRUE(relative <= bound && -relative <= bound) << text << " from " << test::describe(value);
    }
}

struct RoundCase {
    Extended x;
    Extended rounded; // the value RoundTo5 must produce, as parsed from its decimal
};

TEST_F(NumTextTest, RoundTo5RoundsToFiveDecimalsTiesToEven)
{
    const std::pair<Extended, const char *> cases[] = {
        {test::ext(0xd.55555110e160cffp-2L), "3,33333"},   // MeanX(0.3)
        {test::ext(-0.390625L), "-0,39062"},               // a tie: to even
        {test::ext(-0xc.8014f8b588e368fp-5L), "-0,39064"}, // -0.390635
        {test::ext(0x8.637bd05af6c69b6p-21L), "0"},        // 0.000004
        {test::ext(0xf.ba8826aa8eb4635p-20L), "2E-5"},     // 0.000015
        {test::ext(0xa.7c5ac471b478423p-21L), "0"},        // 0.000005: the extended value nearest lies below it
        {test::ext(2.0L), "2"},
    };
    for (const auto &[x, expected] : cases) {
        SCOPED_TRACE(test::describe(x));
        EXPECT_EQ(formatGeneral(RoundTo5(x), ','), expected);
    }
    // A zero result is positive zero.
    EXPECT_FALSE(signBit(RoundTo5(test::ext(-0x8.637bd05af6c69b6p-23L)))); // -0.000001
    EXPECT_FALSE(signBit(RoundTo5(test::ext(-0.0L))));
}

// Outside about -7.8e17 .. 8.4e18 the sum is no longer rounded to integers;
// the same two operations are carried out as they stand.
TEST_F(NumTextTest, RoundTo5KeepsItsOperationsForLargeValues)
{
    const Extended x = test::ext(1e20L);
    Extended y = x * test::ext(100000.0L);
    y = y + test::ext(1e19L);
    y = y - test::ext(1e19L);
    EXPECT_TRUE(sameBits(RoundTo5(x), y * extendedFromBits({0x3FEE, 0xA7C5AC471B478423ULL})));
}

} // namespace
} // namespace varianza
