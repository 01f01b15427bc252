#pragma once

/** True in the effect build of the shell, false in the instrument build.
    Each plug-in target defines it in its own one-line source. */
bool isEffectShell() noexcept;
