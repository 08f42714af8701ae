// The loop of a press (series.h) in x87 instructions, scheduled so that it
// runs at the speed of its one chain of dependent products, d <- d*q.
//
// Every pass of the loop as written makes three products (d*q, k*d, and
// (k*d)*k for MeanX2), two sums and a comparison; the x87 unit runs its
// products on one port, one after the other. A pass can take no less than
// the latency of one product, because the next d needs this one; everything
// else has to fit beside the chain without delaying it. The compilers do not
// manage that: they copy values on the chain, compare with fcomi on the
// products' port, and issue k*d before the next d*q, so that the scheduler,
// which serves the oldest ready instruction first, gives the port to k*d and
// the chain waits a cycle every pass. Here:
//
// - The next power d' = q*d is computed first, on a copy of q (not of d), so
//   it is the oldest reader of d and gets the port as soon as d is ready.
//   The last pass thus computes one power more than the loop as written;
//   for 0 < q < 1 that product is a normal number below d and raises nothing.
// - k enters as an exact conversion of the 32-bit index (fild), as in the
//   loop as written; t1 = k*d is written over d, t2 = k*t1 over k. The
//   index in memory moves on as soon as fild has read it, and the loop's
//   own branch compares it, unsigned, with the last pass of the run: past
//   INT32_MAX it turns negative, above every limit, and the loop stops
//   where the loop as written refuses to go on.
// - No jump is taken in a pass but the one back to its head.
// - The stop test "t1 < epsilon" is taken in two steps. fsts rounds t1 to a
//   float, and an integer comparison of its bits with those of epsilon
//   rounded the same way decides nearly every pass without the products'
//   port: rounding is monotonic, so float(t1) > float(epsilon) gives
//   t1 > epsilon, and the loop goes on. Otherwise (the last pass, and t1
//   within a float's precision of epsilon) the exact extended comparison
//   decides.
// - fsts sets the inexact flag, and for values outside a float's range it
//   would set underflow or overflow, which a press reports. inRange() keeps
//   the loop to the p and thresholds where every term lies between 2^-104
//   and 2^80 (see below), so no flag the program reads is ever raised.
// - Both loops run in the same frame: the second (MeanX2 alone) picks up the
//   registers where the first leaves them.
// - A run ends at a given pass and the next run picks up where it stopped
//   (series::sumBoth looks at the sums between runs): the registers are
//   stored and loaded again once per run, not once per pass.
//
// Products and sums are commutative bit for bit, so k*d written as d*k
// gives the same bits; every value and pass count is the loop's as written,
// which a test compares over thousands of p. The unit's mode (64-bit
// precision, rounding to nearest) is per thread, set by
// initFloatingPointMode on the thread that sums, as for the loop as written.
//
// Why the terms stay within 2^-104 .. 2^80: with q = 1 - p in (0, 1 - 2^-40]
// no term of either series exceeds 4/(e^2 p^2 q) < 2^80 for p >= 2^-40; the
// first term, 2q, is at least 2^-63 because p < 1 means q >= 2^-64; from one
// term to the next the factor is at least q, so the term that ends a loop
// is at least q*epsilon >= 2^-104 for epsilon >= 2^-40, and every term
// between the first and that one is at least the smaller of the two.

#include "x87series.h"

#if VARIANZA_X87_SERIES

namespace varianza::series::x87 {

namespace {

constexpr int kLowestExponent = ExtendedBits::kBias - 40; // 2^-40
constexpr int kHighestExponent = ExtendedBits::kBias - 1; // below 1

bool positiveBetween(long double value)
{
    const ExtendedBits bits = bitsOf(value);
    return bits.signExp >= kLowestExponent && bits.signExp <= kHighestExponent
        && (bits.significand & ExtendedBits::kIntegerBit) != 0;
}

} // namespace

bool inRange(long double p, long double epsilon)
{
    return positiveBetween(p) && positiveBetween(epsilon);
}

State start(long double q)
{
    // d is q^(k-1) for the pass k = 2: q itself.
    return {q, q, 1.0L, 1.0L, 2, 0};
}

bool run(State &state, long double epsilon, std::int32_t limit)
{
    std::int32_t k = state.k;     // the index of the pass under way
    std::int32_t kInMemory = k;   // the same, for fild
    std::int32_t termAsFloat = 0; // fsts writes here, the comparison reads it
    std::int32_t epsilonAsFloat = 0;
    std::int32_t ended = 0;
    // The x87 stack at the head of each pass, top first: d q s1 s2, with
    // d = q^(k-1) for the pass k under way. A run stops at the head of the
    // pass past limit, where the index test of every pass already stands:
    // compared unsigned, an index that turned negative past INT32_MAX is
    // above every limit, so one comparison serves both.
    asm("fldt %[s2]\n\t"        //
        "fldt %[s1]\n\t"        //
        "fldt %[q]\n\t"         //
        "fldt %[d]\n\t"         // d q s1 s2
        "fldt %[eps]\n\t"       //
        "fstps %[tf]\n\t"       // epsilon as a float, rounded as fsts rounds t1
        "movl %[tf], %[ef]\n\t" //
        "cmpl $0, %[k1]\n\t"    // MeanX over already: on with MeanX2 alone
        "jne 6f\n\t"            //
        "jmp 2f\n"              //
        // MeanX and MeanX2 together, until t1 < epsilon. The index moves
        // on as soon as fild has read it.
        ".p2align 6\n"             //
        "1:\n\t"                   //
        "fld %%st(1)\n\t"          // q d q s1 s2
        "fmul %%st(1), %%st\n\t"   // d' d q s1 s2       the chain, first
        "fildl %[km]\n\t"          // k d' d q s1 s2
        "incl %[k]\n\t"            //
        "movl %[k], %[km]\n\t"     //
        "fmul %%st, %%st(2)\n\t"   // k d' t1 q s1 s2    t1 = k*d
        "fmul %%st(2), %%st\n\t"   // t2 d' t1 q s1 s2   t2 = t1*k
        "faddp %%st, %%st(5)\n\t"  // d' t1 q s1 s2      s2 += t2
        "fxch %%st(1)\n\t"         // t1 d' q s1 s2
        "fsts %[tf]\n\t"           //
        "cmpl %[ef], %[tf]\n\t"    //
        "jle 3f\n\t"               // float(t1) <= float(epsilon): ask exactly
        "faddp %%st, %%st(3)\n"    // d' q s1 s2         s1 += t1
        "2:\n\t"                   //
        "cmpl %[limit], %[k]\n\t"  //
        "jbe 1b\n\t"               //
        "jmp 9f\n"                 // past the limit, or no index left
        "3:\n\t"                   // t1 d' q s1 s2
        "fldt %[eps]\n\t"          //
        "fcomip %%st(1), %%st\n\t" // epsilon against t1
        "ja 4f\n\t"                // t1 < epsilon: MeanX ends
        "faddp %%st, %%st(3)\n\t"  // s1 += t1
        "jmp 2b\n"                 //
        "4:\n\t"                   // t1 d' q s1 s2
        "decl %[k]\n\t"            // back to this pass's index
        "movl %[k], %[km]\n\t"     //
        "movl %[k], %[k1]\n\t"     //
        "fildl %[km]\n\t"          // k t1 d' q s1 s2
        "fmul %%st(1), %%st\n\t"   // t2 t1 d' q s1 s2   the same t2 again
        "fxch %%st(1)\n\t"         // t1 t2 d' q s1 s2
        "faddp %%st, %%st(4)\n\t"  // t2 d' q s1 s2      s1 += t1
        "fldt %[eps]\n\t"          //
        "fcomip %%st(1), %%st\n\t" // epsilon against t2
        "fstp %%st(0)\n\t"         // d' q s1 s2
        "ja 8f\n\t"                // t2 < epsilon: MeanX2 ends too
        "incl %[k]\n\t"            //
        "movl %[k], %[km]\n\t"     //
        "jmp 6f\n"                 //
        // MeanX2 alone, until t2 < epsilon.
        ".p2align 6\n"             //
        "5:\n\t"                   //
        "fld %%st(1)\n\t"          // q d q s1 s2
        "fmul %%st(1), %%st\n\t"   // d' d q s1 s2
        "fildl %[km]\n\t"          // k d' d q s1 s2
        "incl %[k]\n\t"            //
        "movl %[k], %[km]\n\t"     //
        "fmul %%st, %%st(2)\n\t"   // k d' u q s1 s2     u = k*d
        "fmulp %%st, %%st(2)\n\t"  // d' t2 q s1 s2      t2 = u*k
        "fxch %%st(1)\n\t"         // t2 d' q s1 s2
        "fsts %[tf]\n\t"           //
        "cmpl %[ef], %[tf]\n\t"    //
        "jle 7f\n\t"               //
        "faddp %%st, %%st(4)\n"    // d' q s1 s2         s2 += t2
        "6:\n\t"                   //
        "cmpl %[limit], %[k]\n\t"  //
        "jbe 5b\n\t"               //
        "jmp 9f\n"                 //
        "7:\n\t"                   // t2 d' q s1 s2
        "fldt %[eps]\n\t"          //
        "fcomip %%st(1), %%st\n\t" // epsilon against t2
        "faddp %%st, %%st(4)\n\t"  // d' q s1 s2         s2 += t2
        "jbe 6b\n\t"               // not t2 < epsilon: go on
        "decl %[k]\n"              // this pass's index
        "8:\n\t"                   // d' q s1 s2
        "movl $1, %[ended]\n\t"    //
        "fstp %%st(0)\n\t"         //
        "fstp %%st(0)\n\t"         //
        "fstpt %[s1]\n\t"          //
        "fstpt %[s2]\n\t"          //
        "jmp 10f\n"                //
        "9:\n\t"                   // d' q s1 s2 at the head of pass k
        "fstpt %[d]\n\t"           //
        "fstp %%st(0)\n\t"         //
        "fstpt %[s1]\n\t"          //
        "fstpt %[s2]\n"            //
        "10:\n"
        : [d] "+m"(state.d), [s1] "+m"(state.s1), [s2] "+m"(state.s2), [k1] "+m"(state.lastIndex1), [k] "+r"(k),
        [km] "+m"(kInMemory), [tf] "+m"(termAsFloat), [ef] "+r"(epsilonAsFloat), [ended] "+r"(ended)
        : [q] "m"(state.q), [eps] "m"(epsilon), [limit] "r"(limit)
        : "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
    state.k = k;
    return ended != 0;
}

} // namespace varianza::series::x87

#endif
