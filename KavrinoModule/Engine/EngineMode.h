#pragma once

/** What the engine renders a block with. The numbers are stored in the engine's atomic and
    handed through the pages' hooks as ints, so they never change. */
enum class EngineMode : int
{
    sampler = 0,
    synth = 1,
    hybrid = 2,
    effects = 3
};

/** The number an EngineMode is stored as. */
constexpr int toInt (EngineMode mode) noexcept { return static_cast<int> (mode); }

/** True for the modes in which the synth engine plays notes. */
constexpr bool playsSynthNotes (int mode) noexcept
{
    return mode == toInt (EngineMode::synth) || mode == toInt (EngineMode::hybrid);
}
