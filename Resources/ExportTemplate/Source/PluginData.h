#pragma once

// The plug-in's identity block is read by the shell's reader, compiled in the shell library.
#include "Shell/PluginInfoReader.h"
