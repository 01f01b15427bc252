#include "Parameters/LinkIDs.h"

#include <gtest/gtest.h>

namespace
{
struct StepNameCase
{
    const char* name;
    bool isStep;
};

// clang-format off
const StepNameCase stepNameCases[] = {
    { "arpStep0", true },
    { "arpStep12", true },
    { "arpStep63", true },
    { "arpStep64", true }, // still a step name; the caller checks the range
    { "arpStep007", true },
    { "arpStep99999999999999", true },
    { "arpStep", false },
    { "arpSteps", false },
    { "arpStepGate", false },
    { "arpStepGate_steps", false },
    { "arpStep1a", false },
    { "arpStep-1", false },
    { "arpStep 1", false },
    { "arpStep\xd9\xa3", false }, // a digit of another script
    { "ArpStep1", false },
    { "xarpStep1", false },
    { "", false },
};
// clang-format on
} // namespace

TEST (LinkIDsTest, RecognisesArpStepNames)
{
    for (const auto& c : stepNameCases)
        EXPECT_EQ (isArpStepLinkID (juce::String::fromUTF8 (c.name)), c.isStep) << c.name;
}
