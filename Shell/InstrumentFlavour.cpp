/*
 * Gives the effect-build query a constant answer of false.
 */
#include "ShellFlavour.h"

bool isEffectShellBuild() noexcept { return false; }
