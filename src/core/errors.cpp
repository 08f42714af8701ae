#include "errors.h"

#include "fpenv.h"

namespace varianza {

void throwOnFpFlags(unsigned flags)
{
    if (flags & kFpOverflow)
        throw EOverflow();
    if (flags & kFpDivByZero)
        throw EZeroDivide();
    if (flags & kFpInvalid)
        throw EInvalidOp();
}

} // namespace varianza
