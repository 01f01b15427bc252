#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The first button below the root, depth first, whose text is the given one; nullptr when none. */
inline juce::Button* findButtonIn (juce::Component& root, const juce::String& text, bool showingOnly = false)
{
    for (auto* child : root.getChildren())
    {
        if (showingOnly && ! child->isShowing())
            continue;

        if (auto* button = dynamic_cast<juce::Button*> (child);
            button != nullptr && button->getButtonText() == text)
            return button;

        if (auto* found = findButtonIn (*child, text, showingOnly))
            return found;
    }

    return nullptr;
}

/** As findButtonIn, among what a user can see: hidden parents hide their buttons. */
inline juce::Button* findShowingButton (juce::Component& root, const juce::String& text)
{
    return findButtonIn (root, text, true);
}
