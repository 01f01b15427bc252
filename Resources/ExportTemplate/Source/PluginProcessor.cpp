// The only code an exported plug-in compiles of its own: its flavour, taken from the synth flag
// its build project gives the plug-in target. Everything else comes compiled from the shell and
// module libraries staged beside the program.
#include "Shell/ShellFlavour.h"

bool isEffectShellBuild() noexcept { return ! JucePlugin_IsSynth; }

// Nothing in the module refers to this file before the shell library does, so the build asks the
// linker for this symbol: the object is then taken from the plug-in's own library whatever the
// order of the libraries.
extern "C" void kavrino_export_flavour_anchor() {}
