#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The runtime vendor button of a designed interface: a text button "Info" with the tooltip
    "Display Vendor Info". What a click does is up to its creator (the designer's wrapper opens
    the vendor window).
*/
class KVendorButton : public juce::TextButton
{
public:
    KVendorButton();
    ~KVendorButton() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVendorButton)
};
