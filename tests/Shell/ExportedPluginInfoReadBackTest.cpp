#include "PluginInfoReader.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

namespace
{
// The identity block the export writes for a fixed identity, read the way a shell reads it.
TEST (ExportedPluginInfoReadBackTest, ShellReadsTheExportedIdentityBlock)
{
    const auto file = juce::File (KAVRINO_FIXTURES_DIR).getChildFile ("export/PluginInfo.dat");
    ASSERT_TRUE (file.existsAsFile());

    KavrinoPluginInfo::Data info;
    readPluginInfo (info, file);

    // In the file the code's characters are in reading order, so the first is the lowest byte.
    const juce::uint32 glHp = 'G' | ('l' << 8) | ('H' << 16) | ((juce::uint32) 'p' << 24);
    EXPECT_EQ (info.name, "Glass Harp");
    EXPECT_EQ (info.company, "Quenlark");
    EXPECT_EQ (info.firstCode, glHp);
    EXPECT_EQ (info.secondCode, glHp);
    EXPECT_EQ (info.block.getSize(), (size_t) file.getSize());
}
} // namespace
