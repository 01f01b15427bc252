/*
 * Holds a pointer to the callback, not a copy, so a press runs whatever function is set at that
 * moment.
 */
#include "FXEditor/ClickToConnectMouseListener.h"

ClickToConnectMouseListener::ClickToConnectMouseListener (const Callback* clickCallback,
                                                          const juce::String& rowConnectID)
    : callback (clickCallback)
    , connectID (rowConnectID)
{
}

void ClickToConnectMouseListener::mouseDown (const juce::MouseEvent&)
{
    // The pointer may be null and the function behind it may be empty; calling an empty
    // std::function throws.
    if (callback != nullptr && *callback != nullptr)
        (*callback) (connectID);
}
