#pragma once

// Everything that touches the floating-point unit's mode and exception flags.
//
// The program never enables traps: it clears the flags before a group of
// operations that can fail and reads them afterwards. That gives the same
// outcome as a trapping unit (the first failing group is reported, nothing
// after it is shown) without signals.

namespace varianza {

enum FpFlag : unsigned {
    kFpInvalid = 1U << 0,
    kFpDivByZero = 1U << 1,
    kFpOverflow = 1U << 2,
};

// Sets 64-bit precision and round-to-nearest and checks that the unit took
// them; throws std::runtime_error when it did not. Called once at start-up.
void initFloatingPointMode();

// True when the unit computes with a 64-bit significand, rounding to nearest.
bool floatingPointModeIsSet();

// While it lives, this thread's unit computes with a 53-bit significand (a
// double's), the precision some systems give their threads; the mode before
// it comes back when it ends. It lets a test show that a computation sets
// its own mode (initFloatingPointMode) rather than take the one it finds.
// The software type has no mode to change: there it does nothing, and
// available() says so.
class DoublePrecisionScope {
public:
    DoublePrecisionScope();
    ~DoublePrecisionScope();
    DoublePrecisionScope(const DoublePrecisionScope &) = delete;
    DoublePrecisionScope &operator=(const DoublePrecisionScope &) = delete;

    static bool available();

private:
    unsigned short m_saved = 0;
};

void clearFpFlags();
unsigned raisedFpFlags(); // a combination of FpFlag

// Keeps the caller's flags across a conversion that must not leave any behind.
class FpFlagsGuard {
public:
    FpFlagsGuard();
    ~FpFlagsGuard();
    FpFlagsGuard(const FpFlagsGuard &) = delete;
    FpFlagsGuard &operator=(const FpFlagsGuard &) = delete;

private:
    unsigned m_saved;
};

// Makes sure the values are computed before the flags are read: the compiler
// knows nothing of the flags and could otherwise move a computation past the
// check to where its result is first used.
template <typename T>
inline void settleOne(T &value)
{
#if defined(__GNUC__)
    __asm__ volatile("" : "+m"(value));
#else
    *static_cast<volatile T *>(&value) = value;
#endif
}

template <typename... T>
inline void settle(T &...values)
{
    (settleOne(values), ...);
}

} // namespace varianza
