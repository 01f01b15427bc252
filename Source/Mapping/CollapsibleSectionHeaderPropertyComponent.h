#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    A property row that starts a collapsible group inside a panel section; its name is the group
    title. A single click toggles it; every mouse-up reports the state through onToggle, so the
    second mouse-up of a double click reports it again unchanged. Message thread only.
*/
class CollapsibleSectionHeaderPropertyComponent : public juce::PropertyComponent
{
public:
    explicit CollapsibleSectionHeaderPropertyComponent (const juce::String& name);

    void refresh() override {}
    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;

    bool collapsed = false;
    std::function<void (const juce::String& name, bool collapsed)> onToggle;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CollapsibleSectionHeaderPropertyComponent)
};
