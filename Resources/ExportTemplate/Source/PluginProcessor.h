#pragma once

// The exported plug-in is the shell's processor, compiled once in the shell library beside the
// program; the shell library also defines createPluginFilter.
#include "Shell/ExportedPluginProcessor.h"
