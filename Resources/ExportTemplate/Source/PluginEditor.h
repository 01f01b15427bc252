#pragma once

// The exported plug-in's editor is the shell's, compiled in the shell library.
#include "Shell/ExportedPluginEditor.h"
