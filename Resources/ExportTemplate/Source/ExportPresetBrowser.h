#pragma once

// The shell's own header: the class is compiled once in the shell library beside the program.
#include "Shell/ExportPresetBrowser.h"
