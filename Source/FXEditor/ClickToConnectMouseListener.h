#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    Put on a row of the FX parameter panel (and its children): a mouse-down anywhere on the row
    reports the row's connect id through the panel's click callback, when one is set. Every
    other mouse event is ignored. The callback member must outlive the listener.
*/
class ClickToConnectMouseListener : public juce::MouseListener
{
public:
    using Callback = std::function<void (const juce::String& connectID)>;

    ClickToConnectMouseListener (const Callback* clickCallback, const juce::String& rowConnectID);

    void mouseDown (const juce::MouseEvent&) override;

    const juce::String& getConnectID() const noexcept { return connectID; }

private:
    const Callback* callback;
    juce::String connectID;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickToConnectMouseListener)
};
