#include "ExportedPluginProcessor.h"

#include <gtest/gtest.h>

TEST (ShellProcessor, ReportsNoProgramsOfItsOwn)
{
    ExportedPluginProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
}
