#include "ShellFlavour.h"

#include <atomic>

namespace
{
std::atomic<ShellFlavourChoice> flavourChoice{ ShellFlavourChoice::asBuilt };
} // namespace

bool isEffectShell() noexcept
{
    switch (flavourChoice.load (std::memory_order_relaxed))
    {
        case ShellFlavourChoice::instrument:
            return false;
        case ShellFlavourChoice::effect:
            return true;
        case ShellFlavourChoice::asBuilt:
            break;
    }

    return isEffectShellBuild();
}

void setShellFlavourForTesting (ShellFlavourChoice choice) noexcept
{
    flavourChoice.store (choice, std::memory_order_relaxed);
}

// The export takes a prebuilt shell as current only when its module carries these texts.
extern "C" __attribute__ ((used)) const char kavrinoShellRuntimeMarkers[] =
    "KAVRINO_RUNTIME_RESOURCE_FIX_20260521\n"
    "KAVRINO_RUNTIME_GRANULAR_VISUAL_FIX_20260525";
