#pragma once

#include <juce_core/juce_core.h>

/**
    Marks the program's own writes to the project tree, which are no edit of the user's: building
    the designer's canvas over a project (its renumbering, layer repair and design write-backs),
    repairing asset paths, preparing a save, filling in the defaults a page shows and mirroring
    parameter values into the controls.
    While one of these lives, the program does not count changes of the project as unsaved work.

    Message thread only. Scopes nest.
*/
class QuietProjectWrites
{
public:
    QuietProjectWrites() noexcept;
    ~QuietProjectWrites();

    /** True while any scope lives. */
    static bool isActive() noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE (QuietProjectWrites)
};
