/*
 * Controls the rounding and precision mode of the arithmetic and its exception flags, in two
 * builds of the same functions: one drives the x87 unit, the other the software type's flag word.
 * Flags are sticky, so a caller clears them, computes, settles the results and only then reads
 * them. The two scope classes save state on construction and restore it on destruction, so they
 * must nest.
 */
#include "fpenv.h"

#include "extended.h"

#include <cfenv>
#include <stdexcept>

namespace varianza {

#if VARIANZA_NATIVE_EXTENDED

namespace {

// x87 control word: bits 8-9 precision control (11 = 64-bit significand),
// bits 10-11 rounding control (00 = nearest), bits 0-5 exception masks.
constexpr unsigned short kPrecisionMask = 0x0300;
constexpr unsigned short kPrecision64 = 0x0300;
constexpr unsigned short kPrecision53 = 0x0200;
constexpr unsigned short kRoundingMask = 0x0C00;
constexpr unsigned short kAllMasked = 0x003F;

unsigned short readControlWord()
{
    unsigned short cw = 0;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

void writeControlWord(unsigned short cw)
{
    asm volatile("fldcw %0" : : "m"(cw));
}

} // namespace

void initFloatingPointMode()
{
    std::fesetround(FE_TONEAREST);
    unsigned short cw = readControlWord();
    // Clears both fields before setting precision, so 0x027F becomes 0x037F. With every exception
    // masked, a failing operation raises a flag instead of trapping.
    cw = static_cast<unsigned short>((cw & ~(kPrecisionMask | kRoundingMask)) | kPrecision64 | kAllMasked);
    writeControlWord(cw);
    clearFpFlags();
    if (!floatingPointModeIsSet())
        throw std::runtime_error("the floating-point unit refused 64-bit precision with rounding to nearest");
}

bool floatingPointModeIsSet()
{
    if (std::fegetround() != FE_TONEAREST)
        return false;
    const unsigned short cw = readControlWord();
    return (cw & kPrecisionMask) == kPrecision64 && (cw & kRoundingMask) == 0;
}

DoublePrecisionScope::DoublePrecisionScope()
    : m_saved(readControlWord())
{
    // Changes the precision field alone; rounding and masks stay as found.
    writeControlWord(static_cast<unsigned short>((m_saved & ~kPrecisionMask) | kPrecision53));
}

DoublePrecisionScope::~DoublePrecisionScope()
{
    // Restores the whole word, undoing even an initFloatingPointMode() call made inside the scope.
    writeControlWord(m_saved);
}

bool DoublePrecisionScope::available()
{
    return true;
}

void clearFpFlags()
{
    std::feclearexcept(FE_ALL_EXCEPT);
}

unsigned raisedFpFlags()
{
    // Inexact and underflow are left out: ordinary rounding raises inexact constantly.
    const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    unsigned flags = 0;
    if (raised & FE_INVALID)
        flags |= kFpInvalid;
    if (raised & FE_DIVBYZERO)
        flags |= kFpDivByZero;
    if (raised & FE_OVERFLOW)
        flags |= kFpOverflow;
    return flags;
}

// Saves without clearing, so code that needs a clean start calls clearFpFlags() next.
FpFlagsGuard::FpFlagsGuard()
    : m_saved(raisedFpFlags())
{
}

FpFlagsGuard::~FpFlagsGuard()
{
    // Clearing comes first: with overflow saved and invalid raised inside the scope, only overflow
    // remains afterwards.
    clearFpFlags();
    int restore = 0;
    if (m_saved & kFpInvalid)
        restore |= FE_INVALID;
    if (m_saved & kFpDivByZero)
        restore |= FE_DIVBYZERO;
    if (m_saved & kFpOverflow)
        restore |= FE_OVERFLOW;
    if (restore != 0)
        std::feraiseexcept(restore);
}

#else

// The software type always rounds to nearest with a 64-bit significand and
// keeps its flags in its own word; the processor's unit plays no part.

void initFloatingPointMode()
{
    clearFpFlags();
}

bool floatingPointModeIsSet()
{
    return true;
}

DoublePrecisionScope::DoublePrecisionScope() = default;
DoublePrecisionScope::~DoublePrecisionScope() = default;

bool DoublePrecisionScope::available()
{
    return false;
}

void clearFpFlags()
{
    clearSoftFlags();
}

// The software type's flag word uses the same bits, plus underflow, which
// the program does not report.
static_assert(unsigned {kSoftInvalid} == kFpInvalid && unsigned {kSoftDivByZero} == kFpDivByZero
    && unsigned {kSoftOverflow} == kFpOverflow);

unsigned raisedFpFlags()
{
    return softFlags() & (kFpInvalid | kFpDivByZero | kFpOverflow);
}

// Takes the whole word, underflow included, which raisedFpFlags() would drop.
FpFlagsGuard::FpFlagsGuard()
    : m_saved(softFlags())
{
}

FpFlagsGuard::~FpFlagsGuard()
{
    clearSoftFlags();
    raiseSoftFlags(m_saved);
}

#endif

} // namespace varianza
