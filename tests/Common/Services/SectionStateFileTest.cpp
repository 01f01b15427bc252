/*
 * Checks how saved section states are read and written as lines of "title=value". Each line is
 * parsed under both rules for what counts as open, together with malformed lines that must be
 * ignored. The text that is written and the places of the two state files are compared at the end.
 */
#include "Common/Services/SectionStateFile.h"

#include <gtest/gtest.h>

TEST (SectionStateFile, EachPanelHasItsFolderAndItsRuleForWhatOpens)
{
    using Rule = SectionStateFile::OpenWhen;

    struct Case
    {
        // The value is compared as text and not as a number: "00" is not "0" and therefore opens
        // under the second rule, while an empty value opens there too but is not "1".
        const char* line;
        bool opensForSynth, opensForFX;
    };

    // Either way a line is trimmed, and needs a title and an "=".
    const Case cases[] = {
        { "FILTER=", false, true },   { "FILTER=0", false, false },  { " FILTER = 0 ", false, false },
        { "FILTER = 1", true, true }, { "FILTER=yes", false, true }, { "FILTER=00", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);

        for (const auto rule : { Rule::valueIsOne, Rule::valueIsNotZero })
        {
            // The entry that the text does not mention must survive, since parsing adds to the
            // states it is given and does not replace them.
            SectionStateFile::States states{ { "GONE", true } };
            SectionStateFile::parseInto (juce::String (c.line) + "\r\n=1\r\nFILTER\r\n\r\n", states, rule);
            ASSERT_EQ (states.size(), 2u);
            EXPECT_TRUE (states["GONE"]);
            EXPECT_EQ (states["FILTER"], rule == Rule::valueIsOne ? c.opensForSynth : c.opensForFX);
        }
    }

    // Lines end in CR LF whatever the platform, and the last one does too.
    EXPECT_EQ (SectionStateFile::format ({ { "A", true }, { "B", false } }), "A=1\r\nB=0\r\n");
    EXPECT_EQ (SectionStateFile::getFXSectionStateFile().getParentDirectory().getFileName(), "FXEditor");
    EXPECT_EQ (SectionStateFile::getDefaultFile().getParentDirectory().getFileName(), "SynthEditor");
    EXPECT_EQ (SectionStateFile::getFXSectionStateFile().getParentDirectory().getParentDirectory(),
               SectionStateFile::getDefaultFile().getParentDirectory().getParentDirectory());
    EXPECT_EQ (SectionStateFile::getFXSectionStateFile().getFileName(), "section_state.txt");
}
