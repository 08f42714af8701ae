// Prints what the core makes of a fixed list of entries and texts: for each
// press the entry after clamping, the pass counts of the two series, the bit
// patterns of M, M2 and V before rounding, and the three texts or the error;
// then the number syntax, the 15-digit format and RoundTo5 on pseudo-random
// texts and bit patterns. Two builds that compute the same arithmetic print
// the same lines, byte for byte: scripts/compare-press-table holds another
// build's (the software type, 64-bit ARM under qemu, Windows under wine) to
// this machine's.
//
//   varianza_press_table [count of pseudo-random texts, default 4000]

#include "core/calculation.h"
#include "core/errors.h"
#include "core/fpenv.h"
#include "core/moments.h"
#include "core/numtext.h"
#include "stand_in_window.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using namespace varianza;

// splitmix64: the same sequence from the same seed on every compiler and
// library, which the standard distributions do not promise.
class Random {
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {
    }
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t m_state;
};

std::string hex(Extended value)
{
    const ExtendedBits bits = bitsOf(value);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04X:%016" PRIX64, bits.signExp, bits.significand);
    return buffer;
}

// Every press of the table is made with the comma as separator.
constexpr char kSeparator = ',';

std::string oneLine(const std::string &text)
{
    std::string line;
    for (const char c : text)
        line += c == '\n' ? std::string("\\n") : std::string(1, c);
    return line;
}

void printPress(const std::string &entry)
{
    const char separator = kSeparator;
    std::printf("press \"%s\"", entry.c_str());

    const std::string clamped = clampedEntry(entry, separator);
    const std::optional<Extended> p = parseExtended(clamped, separator);
    if (p && probabilityIsSummable(*p)) {
        clearFpFlags();
        const Moments moments = bothMoments(*p);
        const Extended m = moments.meanX.value;
        const Extended m2 = moments.meanX2.value;
        const Extended variance = m2 - m * m;
        std::printf(" p=%s passes=%d/%d M=%s M2=%s V=%s", hex(*p).c_str(), moments.meanX.passes, moments.meanX2.passes,
            hex(m).c_str(), hex(m2).c_str(), hex(variance).c_str());
    }

    test::StandInWindow window;
    window.entry = entry;
    // A box the press leaves unwritten shows as "-".
    for (std::string &text : window.results)
        text.assign(1, '-');
    try {
        calculate(window, separator);
        std::printf(" -> \"%s\" \"%s\" \"%s\" \"%s\"", window.entry.c_str(), window.results[0].c_str(),
            window.results[1].c_str(), window.results[2].c_str());
        // The explanations too: their closed forms are extended arithmetic.
        for (const std::string &explanation : window.explanations)
            std::printf(" \"%s\"", oneLine(explanation).c_str());
        std::printf("\n");
    } catch (const Exception &e) {
        std::printf(" -> \"%s\" error \"%s\"\n", window.entry.c_str(), e.what());
    }
}

std::string digits(Random &random, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>('0' + random.below(10));
    return text;
}

// Entries the way people type them, and the edges: p near 1, p > 1, the
// overflow borders, texts that do not parse.
std::vector<std::string> pressEntries(Random &random)
{
    std::vector<std::string> entries = {"", "7", "0,9", "0,75", "0,5", "0,3", "0,25", "0,2", "0,123", "0,1", "0,01",
        "0,001", "0", "0,49999625002812", "01,25", "01,5", "05", " 0,5", "0.5", "00", "0,0000000275", "0,0001",
        "0,00010000000000000001", "0,99999999999999999999", "04e1231", "04,152e1231", "04,154e1231", "07,384e1232",
        "05e1231", "08e1232", "01e4000", "01e4932", "01e4933", "0,5e", "0x"};
    // One draw per statement: the operands of + are evaluated in an order
    // of the compiler's choosing, and the sequence must be the same on all.
    for (int i = 0; i < 60; ++i) {
        std::string entry = "0,";
        entry.append(static_cast<std::size_t>(random.below(4)), '0');
        entry += '1';
        entry += digits(random, random.below(19));
        entries.push_back(entry);
    }
    for (int i = 0; i < 60; ++i) {
        std::string entry = "0," + std::to_string(1 + random.below(9));
        entry += digits(random, random.below(25));
        entries.push_back(entry);
    }
    for (int i = 0; i < 30; ++i) {
        std::string entry = "0";
        entry += digits(random, 1 + random.below(6));
        entry += ',';
        entry += digits(random, random.below(6));
        entry += 'e';
        entry += std::to_string(random.below(1240));
        entries.push_back(entry);
    }
    return entries;
}

std::string numberText(Random &random)
{
    std::string text(static_cast<std::size_t>(random.below(3)), ' ');
    const int sign = random.below(4);
    if (sign == 1)
        text += '-';
    else if (sign == 2)
        text += '+';
    text += digits(random, random.below(22));
    if (random.below(3) != 0)
        text += ',' + digits(random, random.below(22));
    if (random.below(3) != 0) {
        text += random.below(2) != 0 ? 'e' : 'E';
        const int exponentSign = random.below(3);
        if (exponentSign == 1)
            text += '-';
        else if (exponentSign == 2)
            text += '+';
        // Mostly small exponents, some near the ends of the range.
        const int exponent = random.below(4) != 0 ? random.below(40) : 4900 + random.below(100);
        text += std::to_string(random.below(8) != 0 ? exponent : random.below(5000));
    }
    return text;
}

void printConversions(Random &random, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::string text = numberText(random);
        const std::optional<Extended> value = parseExtended(text, ',');
        if (!value) {
            std::printf("parse \"%s\" none\n", text.c_str());
            continue;
        }
        clearFpFlags();
        const Extended rounded = RoundTo5(*value);
        const unsigned flags = raisedFpFlags();
        std::printf("parse \"%s\" %s \"%s\" round %s flags %u\n", text.c_str(), hex(*value).c_str(),
            formatGeneral(*value, ',').c_str(), hex(rounded).c_str(), flags);
    }
    for (int i = 0; i < count; ++i) {
        const ExtendedBits bits {
            static_cast<std::uint16_t>(random.next() % 0xFFFF), random.next() | 0x8000000000000000ULL};
        if ((bits.signExp & 0x7FFF) == 0x7FFF)
            continue;
        std::printf("format %04X:%016" PRIX64 " \"%s\"\n", bits.signExp, bits.significand,
            formatGeneral(extendedFromBits(bits), ',').c_str());
    }
}

} // namespace

int main(int argc, char **argv)
{
#ifdef _WIN32
    // Line ends as everywhere else: the tables are compared byte for byte.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const int count = argc > 1 ? std::atoi(argv[1]) : 4000;
    initFloatingPointMode();
    Random random(4932);
    for (const std::string &entry : pressEntries(random))
        printPress(entry);
    printConversions(random, count);
    return 0;
}
