/*
 * Tells the shell that it is built in its effect flavour.
 */
#include "ShellFlavour.h"

bool isEffectShellBuild() noexcept { return true; }
