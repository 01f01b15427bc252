#include "ShellFlavour.h"

bool isEffectShell() noexcept { return false; }
