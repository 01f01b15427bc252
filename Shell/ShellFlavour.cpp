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
