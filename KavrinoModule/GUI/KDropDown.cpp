/*
 * Gives the box its own look-and-feel and detaches it before that member dies.
 */
#include "KDropDown.h"

KDropDown::KDropDown()
    : juce::ComboBox (juce::String())
{
    setLookAndFeel (&look);
}

KDropDown::~KDropDown() { setLookAndFeel (nullptr); }
