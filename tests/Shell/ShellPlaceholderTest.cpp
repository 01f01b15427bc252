#include "ExportedPluginProcessor.h"

#include <gtest/gtest.h>

// One program, named after the plug-in (the bare shell here), so hosts list no blank entry.
TEST (ShellProcessor, ReportsOneProgramNamedAfterThePlugIn)
{
    ExportedPluginProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Kavrino");
}
