#include "errors.h"

#include "fpenv.h"

namespace varianza {

// Overflow goes first, as errors.h says. No press is known to raise it
// together with invalid or division by zero in one step: an overflow there
// comes from p far above 1, where both moments are negative, so it gives a
// negative moment or a positive square that is infinite, and the variance
// M2 - M*M and its rounding carry that infinity on without an invalid
// operation. The order thus shows in no result and no test can hold it; it
// stays for the day a step raises two flags at once.
void throwOnFpFlags(unsigned flags)
{
    if (flags & kFpOverflow)
        throw EOverflow();
    if (flags & kFpDivByZero)
        throw EZeroDivide();
    if (flags & kFpInvalid)
        throw EInvalidOp();
}

std::optional<std::string> errorBoxText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EAbort &) {
        return std::nullopt;
    } catch (const Exception &thrown) {
        return thrown.message();
    } catch (const std::exception &thrown) {
        return std::string(thrown.what());
    } catch (...) {
        return std::string("Unknown error");
    }
}

void refuseProbabilityTooSmall()
{
    throw EProbabilityTooSmall();
}

} // namespace varianza
