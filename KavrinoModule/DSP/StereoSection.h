#pragma once

#include "AudioFilter.h"
#include "Denormals.h"

#ifndef KAVRINO_STEREO_SECTION_SSE2
#if defined(__SSE2__) || defined(_M_X64)
#define KAVRINO_STEREO_SECTION_SSE2 1
#else
#define KAVRINO_STEREO_SECTION_SSE2 0
#endif
#endif

#if KAVRINO_STEREO_SECTION_SSE2
#include <emmintrin.h>
#endif

// The loops over a cascade's few sections are unrolled, so each section's values stay in registers.
#if defined(__GNUC__)
#define KAVRINO_UNROLL_SECTIONS _Pragma ("GCC unroll 8")
#else
#define KAVRINO_UNROLL_SECTIONS
#endif

namespace KDSP
{
/**
    The left and right AudioFilter of one band run as one: their coefficients and state are
    copied in, both channels run side by side (one SSE2 register holds the pair) and the state
    is handed back with store. The arithmetic is AudioFilter::processSample's in the transposed
    canonical form, operation for operation, so the output is the same to the bit; it only
    spares the calls, the form switch and the memory round trip of the state.
*/
class StereoSection
{
public:
#if KAVRINO_STEREO_SECTION_SSE2
    /** A left and a right sample in double precision. */
    using Pair = __m128d;

    static Pair makePair (double left, double right) noexcept { return _mm_set_pd (right, left); }
    static double leftOf (Pair p) noexcept { return _mm_cvtsd_f64 (p); }
    static double rightOf (Pair p) noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (p, p)); }

    /** Both values rounded to float and back, as a block of floats between two bands holds them. */
    static Pair roundToFloat (Pair p) noexcept { return _mm_cvtps_pd (_mm_cvtpd_ps (p)); }

    static Pair negate (Pair p) noexcept { return _mm_xor_pd (p, _mm_set1_pd (-0.0)); }
    static Pair add (Pair a, Pair b) noexcept { return _mm_add_pd (a, b); }
#else
    struct Pair
    {
        double l, r;
    };

    static Pair makePair (double left, double right) noexcept { return { left, right }; }
    static double leftOf (Pair p) noexcept { return p.l; }
    static double rightOf (Pair p) noexcept { return p.r; }
    static Pair roundToFloat (Pair p) noexcept { return { (double) (float) p.l, (double) (float) p.r }; }
    static Pair negate (Pair p) noexcept { return { -p.l, -p.r }; }
    static Pair add (Pair a, Pair b) noexcept { return { a.l + b.l, a.r + b.r }; }
#endif

    /** True when both filters run the transposed canonical form, the one this class computes. */
    static bool canRun (const AudioFilter& left, const AudioFilter& right) noexcept
    {
        return left.getSection().getForm() == TransposedCanonical &&
               right.getSection().getForm() == TransposedCanonical;
    }

    /** Copies in both filters' coefficients and state. */
    void load (const AudioFilter& left, const AudioFilter& right) noexcept
    {
        const auto& l = left.getSection().getCoefficients();
        const auto& r = right.getSection().getCoefficients();
        a0 = makePair (l[coeffA0], r[coeffA0]);
        a1 = makePair (l[coeffA1], r[coeffA1]);
        a2 = makePair (l[coeffA2], r[coeffA2]);
        b1 = makePair (l[coeffB1], r[coeffB1]);
        b2 = makePair (l[coeffB2], r[coeffB2]);
        c0 = makePair (left.getCoefficients()[coeffC0], right.getCoefficients()[coeffC0]);
        d0 = makePair (left.getCoefficients()[coeffD0], right.getCoefficients()[coeffD0]);
        s1 = makePair (left.getSection().getState1(), right.getSection().getState1());
        s2 = makePair (left.getSection().getState2(), right.getSection().getState2());
    }

    /** Gives both channels one design (a0, a1, a2, b1, b2, c0, d0), keeping the state. */
    void setCoefficients (double ca0, double ca1, double ca2, double cb1, double cb2, double cc0,
                          double cd0) noexcept
    {
        a0 = makePair (ca0, ca0);
        a1 = makePair (ca1, ca1);
        a2 = makePair (ca2, ca2);
        b1 = makePair (cb1, cb1);
        b2 = makePair (cb2, cb2);
        c0 = makePair (cc0, cc0);
        d0 = makePair (cd0, cd0);
    }

    /** Hands the state back to the filters. */
    void store (AudioFilter& left, AudioFilter& right) const noexcept
    {
        left.getSection().setTransposedCanonicalState (leftOf (s1), leftOf (s2));
        right.getSection().setTransposedCanonicalState (rightOf (s1), rightOf (s2));
    }

    /** One sample of both channels: c0 * section (x) + d0 * x. */
    Pair process (Pair x) noexcept
    {
#if KAVRINO_STEREO_SECTION_SSE2
        const auto y = flush (_mm_add_pd (_mm_mul_pd (a0, x), s1));
        s1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (a1, x), _mm_mul_pd (b1, y)), s2);
        s2 = _mm_sub_pd (_mm_mul_pd (a2, x), _mm_mul_pd (b2, y));
        return _mm_add_pd (_mm_mul_pd (c0, y), _mm_mul_pd (d0, x));
#else
        return { processLane (x.l, a0.l, a1.l, a2.l, b1.l, b2.l, c0.l, d0.l, s1.l, s2.l),
                 processLane (x.r, a0.r, a1.r, a2.r, b1.r, b2.r, c0.r, d0.r, s1.r, s2.r) };
#endif
    }

private:
#if KAVRINO_STEREO_SECTION_SSE2
    // flushBelowNormal on both lanes: a magnitude below the smallest normal float becomes +0.
    static Pair flush (Pair v) noexcept
    {
        const auto magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), v);
        return _mm_andnot_pd (_mm_cmplt_pd (magnitude, _mm_set1_pd (smallestNormalFloat)), v);
    }
#else
    static double processLane (double x, double ca0, double ca1, double ca2, double cb1, double cb2,
                               double cc0, double cd0, double& z1, double& z2) noexcept
    {
        const auto y = flushBelowNormal (ca0 * x + z1);
        z1 = ca1 * x - cb1 * y + z2;
        z2 = ca2 * x - cb2 * y;
        return cc0 * y + cd0 * x;
    }
#endif

    Pair a0{}, a1{}, a2{}, b1{}, b2{}, c0{}, d0{}, s1{}, s2{};
};

/** processStereoCascade's loop over sections it may keep in registers. */
template <int NumSections>
void runStereoCascade (StereoSection* sections, float* left, float* right, int numSamples) noexcept
{
    using Pair = StereoSection::Pair;

    const auto load = [&] (int i) { return StereoSection::makePair ((double) left[i], (double) right[i]); };
    const auto save = [&] (int i, Pair p)
    {
        left[i] = (float) StereoSection::leftOf (p);
        right[i] = (float) StereoSection::rightOf (p);
    };

    if (NumSections == 1 || numSamples < NumSections)
    {
        // Short blocks: one band after the other over the block.
        for (int k = 0; k < NumSections; ++k)
            for (int i = 0; i < numSamples; ++i)
                save (i, sections[k].process (load (i)));

        return;
    }

    // waiting[k]: the sample band k takes in this step (sample i - k).
    Pair waiting[(size_t) NumSections];

    // Fill: step i runs bands 0..i.
    for (int i = 0; i < NumSections - 1; ++i)
    {
        waiting[0] = load (i);

        KAVRINO_UNROLL_SECTIONS
        for (int k = i; k >= 0; --k)
            waiting[k + 1] = StereoSection::roundToFloat (sections[k].process (waiting[k]));
    }

    // Steady: every band runs; the last band's output is done.
    for (int i = NumSections - 1; i < numSamples; ++i)
    {
        waiting[0] = load (i);
        save (i - (NumSections - 1), sections[NumSections - 1].process (waiting[NumSections - 1]));

        KAVRINO_UNROLL_SECTIONS
        for (int k = NumSections - 2; k >= 0; --k)
            waiting[k + 1] = StereoSection::roundToFloat (sections[k].process (waiting[k]));
    }

    // Drain: the samples still inside the pipeline pass the bands above them.
    for (int step = 1; step < NumSections; ++step)
    {
        const auto i = numSamples - 1 + step;
        save (i - (NumSections - 1), sections[NumSections - 1].process (waiting[NumSections - 1]));

        KAVRINO_UNROLL_SECTIONS
        for (int k = NumSections - 2; k >= step; --k)
            waiting[k + 1] = StereoSection::roundToFloat (sections[k].process (waiting[k]));
    }
}

/**
    Runs a block of two float channels through a cascade of stereo sections in place, each band's
    output rounded to float before the next band takes it (as a band at a time over the block
    would leave it). The bands are software-pipelined: in one step band k takes the sample band
    k - 1 finished in the step before, so the bands' recurrences run side by side instead of one
    waiting on the other.
*/
template <int NumSections>
void processStereoCascade (StereoSection* sections, float* left, float* right, int numSamples) noexcept
{
    static_assert (NumSections >= 1, "a cascade has a section");

    // A local copy the compiler may keep in registers: stores to the float channels could
    // otherwise alias the sections and force their state through memory every sample.
    StereoSection local[(size_t) NumSections];
    for (int k = 0; k < NumSections; ++k)
        local[k] = sections[k];

    runStereoCascade<NumSections> (local, left, right, numSamples);

    for (int k = 0; k < NumSections; ++k)
        sections[k] = local[k];
}

/** processStereoCascade for a count of sections from 1 to MaxSections. */
template <int MaxSections>
void processStereoCascadeOfUpTo (StereoSection* sections, int count, float* left, float* right,
                                 int numSamples) noexcept
{
    if constexpr (MaxSections > 1)
    {
        if (count < MaxSections)
        {
            processStereoCascadeOfUpTo<MaxSections - 1> (sections, count, left, right, numSamples);
            return;
        }
    }

    processStereoCascade<MaxSections> (sections, left, right, numSamples);
}
} // namespace KDSP
