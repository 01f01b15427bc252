#pragma once

/** True in the effect build of the shell, false in the instrument build: the value the plug-in
    target was built with, unless a test has chosen a flavour. */
bool isEffectShell() noexcept;

/** The flavour the plug-in target was built as. Each plug-in target defines it in its own
    one-line source. */
bool isEffectShellBuild() noexcept;

/** Lets a test run the shell's classes as the other build. Choose it before creating a processor
    and keep it until the processor is gone. */
enum class ShellFlavourChoice
{
    asBuilt,
    instrument,
    effect
};

void setShellFlavourForTesting (ShellFlavourChoice choice) noexcept;
