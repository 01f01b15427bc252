/*
 * Runs playedFraction over a table of stored values and units, then checks the divisor
 * unitsPerWhole gives for each unit.
 */
#include "Parameters/StoredFractions.h"

#include <gtest/gtest.h>

#include <limits>

// Up to 1 (in size, for a signed percentage) the stored value is the fraction itself; above it is
// in the unit; the played fraction is limited to the unit's span.
TEST (StoredFractions, FractionsUpToOneAndTheUnitAbove)
{
    // The change of meaning at 1 makes a jump: 1.0 percent plays as the whole, while 1.5 is taken
    // as 1.5 / 100 = 0.015. The limit cuts 720 / 360 = 2 down to 1, and turns -0.5 into 0 unless
    // the unit is signed.
    struct Case
    {
        float stored;
        FractionUnit unit;
        float played;
    };
    // NaN compares false with everything, so a limit made of plain comparisons can let it through;
    // both rows expect 0.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { 0.5f, FractionUnit::percent, 0.5f },          { 1.0f, FractionUnit::percent, 1.0f },
        { 1.5f, FractionUnit::percent, 0.015f },        { 50.0f, FractionUnit::percent, 0.5f },
        { 150.0f, FractionUnit::percent, 1.0f },        { -0.5f, FractionUnit::percent, 0.0f },
        { 0.5f, FractionUnit::degrees, 0.5f },          { 1.0f, FractionUnit::degrees, 1.0f },
        { 1.5f, FractionUnit::degrees, 1.5f / 360.0f }, { 180.0f, FractionUnit::degrees, 0.5f },
        { 720.0f, FractionUnit::degrees, 1.0f },        { -0.5f, FractionUnit::signedPercent, -0.5f },
        { -50.0f, FractionUnit::signedPercent, -0.5f }, { -1.5f, FractionUnit::signedPercent, -0.015f },
        { 1.0f, FractionUnit::signedPercent, 1.0f },    { -200.0f, FractionUnit::signedPercent, -1.0f },
        { nan, FractionUnit::percent, 0.0f },           { nan, FractionUnit::signedPercent, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (playedFraction (c.stored, c.unit), c.played, 1.0e-7f)
            << c.stored << " unit " << (int) c.unit;

    EXPECT_EQ (unitsPerWhole<double> (FractionUnit::percent), 100.0);
    EXPECT_EQ (unitsPerWhole<double> (FractionUnit::signedPercent), 100.0);
    EXPECT_EQ (unitsPerWhole<double> (FractionUnit::degrees), 360.0);
}
