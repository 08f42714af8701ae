#pragma once

// The errors a press of "Calcola" can end with. Each carries the text the
// error box shows (the box adds the final period). Nothing in the core
// catches them.

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace varianza {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string &message)
        : std::runtime_error(message)
        , m_message(message)
    {
    }

    // The whole message: what() ends at the first NUL byte, and an entry
    // quoted in a message may contain one.
    const std::string &message() const noexcept { return m_message; }

private:
    std::string m_message;
};

// An entry text that is not a number.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The silent error: it ends a handler and shows nothing.
class EAbort : public Exception {
public:
    EAbort()
        : Exception("Operation aborted")
    {
    }
};

// Floating-point failures, with the messages the user sees.
class EMathError : public Exception {
public:
    using Exception::Exception;
};

class EOverflow : public EMathError {
public:
    EOverflow()
        : EMathError("Floating point overflow")
    {
    }
};

class EZeroDivide : public EMathError {
public:
    EZeroDivide()
        : EMathError("Floating point division by zero")
    {
    }
};

class EInvalidOp : public EMathError {
public:
    EInvalidOp()
        : EMathError("Invalid floating point operation")
    {
    }
};

// A probability too small for the series to be summed (it includes p = 0,
// whose series never ends). A press refuses such p with the window's
// message; the series themselves throw the plain one.
class EProbabilityTooSmall : public Exception {
public:
    using Exception::Exception;
    EProbabilityTooSmall()
        : Exception("p too small for the series")
    {
    }
};

// Throws the plain EProbabilityTooSmall: the series' own refusal, a backstop
// behind the press's, which refuses such p in the window's words before
// anything is summed.
[[noreturn]] void refuseProbabilityTooSmall();

// The error box's text for the error a handler ended with (not null), without
// the period the box appends: an Exception's whole message, any other
// std::exception's what(), "Unknown error" for anything else thrown; none
// for the silent EAbort. The desktop's guard (ui/errorbox.cpp) and the
// page's press (web/core.cpp) both show errors through it.
std::optional<std::string> errorBoxText(std::exception_ptr error);

// Throws the error for the first flag that matters, if any: an overflow is
// reported before what it may cause later in the same step.
void throwOnFpFlags(unsigned flags);

} // namespace varianza
