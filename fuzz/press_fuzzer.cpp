// libFuzzer target: the whole press of "Calcola" on any entry text with any
// decimal separator.
//
// Input: the first byte is the decimal separator, the remaining bytes (NULs
// included) are the entry text. An empty input is skipped, and so is a
// separator the window never takes (separatorIsUsable): a digit, a sign, an
// exponent letter, a space or a control character.
//
// Every press must end in exactly one of three ways:
//   - refused: EProbabilityTooSmall with the program's refusal message;
//   - failed: another varianza::Exception with a non-empty message, after
//     touching no result box (EConvertError also quotes the entry it read);
//   - done: the three result boxes made visible and each given one text
//     and one explanation, and every text reads back by the number syntax
//     with the same separator.
// In every case the entry ends as the clamping makes it. Anything else - an
// unknown exception, the silent EAbort, a missing or unreadable text, a
// sanitizer report, a hang - aborts.

#include "core/calculation.h"
#include "core/errors.h"
#include "core/fpenv.h"
#include "core/moments.h"
#include "core/numtext.h"
#include "stand_in_window.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace varianza;

[[noreturn]] void fail(const char *what, std::string_view detail = {})
{
    std::fprintf(stderr, "press_fuzzer: %s [%.*s]\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

void require(bool condition, const char *what, std::string_view detail = {})
{
    if (!condition)
        fail(what, detail);
}

// True when a press showed, wrote or explained any result box.
bool touchedResults(const test::StandInWindow &window)
{
    for (std::size_t i = 0; i < 3; ++i) {
        if (window.visible[i] || window.resultWritesTo[i] != 0 || window.explanationWritesTo[i] != 0)
            return true;
    }
    return false;
}

// A result text must read back by the number syntax, to the very text it
// came from.
void checkResultText(const std::string &text, char separator)
{
    require(!text.empty(), "empty result text");
    const std::optional<Extended> value = parseExtended(text, separator);
    require(value.has_value(), "result text does not parse", text);
    require(formatGeneral(*value, separator) == text, "result text does not read back to itself", text);
}

// Below this p the two series take from about 700,000 passes (p = 0.0001,
// a few milliseconds) up to 2.1e9 (the smallest accepted p, minutes). A
// fuzzer that waited for them would spend its time summing instead of
// exploring texts, and would report them as timeouts. Such a p gets the
// press's own text handling and refusal check here, and in place of the
// series the closed forms 1/p and (2 - p)/p^2, which have the same size as
// the sums; from rounding to five decimals on, the press's steps run on them
// as they would on the sums. The series themselves, down to the smallest
// accepted p, are covered by the core's tests.
const Extended kLongSeries = scaleByPowerOfTen(extendedFromInt(1), -4);

bool needsLongSeries(std::string_view entry, char separator)
{
    const std::optional<Extended> p = parseExtended(clampedEntry(entry, separator), separator);
    return p && probabilityIsSummable(*p) && *p < kLongSeries;
}

void pressWithoutTheSeries(std::string_view entry, char separator)
{
    const std::string clamped = clampedEntry(entry, separator);
    const Extended p = *parseExtended(clamped, separator);
    const Extended one = extendedFromInt(1);
    const Extended meanX = one / p;
    const Extended meanX2 = (extendedFromInt(2) - p) / (p * p);
    const Extended variance = meanX2 - meanX * meanX;
    for (const Extended value : {meanX, meanX2, variance})
        checkResultText(formatGeneral(RoundTo5(value), separator), separator);
}

void press(std::string_view entry, char separator)
{
    // Boxes hidden at the start: a press that fails must leave them so.
    test::StandInWindow window;
    window.entry = entry;
    for (bool &v : window.visible)
        v = false;
    const std::string clamped = clampedEntry(entry, separator);
    try {
        calculate(window, separator);
    } catch (const EProbabilityTooSmall &e) {
        require(e.message() == probabilityTooSmallMessage(separator), "refusal with another message", e.message());
        require(!touchedResults(window), "refused press touched a result box");
        require(window.entry == clamped, "entry not clamped", window.entry);
        return;
    } catch (const EAbort &) {
        fail("a press ended silently");
    } catch (const EConvertError &e) {
        // The message quotes the entry whole, NUL bytes included.
        require(e.message() == conversionErrorMessage(clamped), "conversion error with another message", e.message());
        require(!parseExtended(clamped, separator), "conversion error for a number", clamped);
        require(!touchedResults(window), "failed press touched a result box");
        require(window.entry == clamped, "entry not clamped", window.entry);
        return;
    } catch (const Exception &e) {
        require(*e.what() != '\0', "error without a message");
        require(!touchedResults(window), "failed press touched a result box");
        require(window.entry == clamped, "entry not clamped", window.entry);
        return;
    } catch (...) {
        fail("a press ended with an unknown exception");
    }

    require(window.entry == clamped, "entry not clamped", window.entry);
    for (std::size_t i = 0; i < 3; ++i) {
        require(window.visible[i], "result box left hidden");
        require(window.resultWritesTo[i] == 1, "result box not written exactly once");
        checkResultText(window.results[i], separator);
        require(window.explanationWritesTo[i] == 1, "result box not explained exactly once");
        require(window.explanations[i].find('\n') != std::string::npos, "explanation without its two lines",
            window.explanations[i]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const char separator = static_cast<char>(data[0]);
    // The window never takes a separator the number syntax gives another
    // meaning to; a press with one is not a press the program can make.
    if (!separatorIsUsable(separator))
        return 0;
    const std::string_view entry(reinterpret_cast<const char *>(data + 1), size - 1);

    initFloatingPointMode();
    if (needsLongSeries(entry, separator))
        pressWithoutTheSeries(entry, separator);
    else
        press(entry, separator);
    return 0;
}
