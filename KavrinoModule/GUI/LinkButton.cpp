#include "LinkButton.h"

#include "System/ExternalOpener.h"

LinkButton::LinkButton (const juce::String& address)
    : hyperlink (address, juce::URL()) // no URL of its own: JUCE would launch it through /bin/sh
{
    hyperlink.setTooltip (address);
    hyperlink.onClick = [address] { ExternalOpener::openURL (address); };
    addAndMakeVisible (hyperlink);
}

LinkButton::~LinkButton() = default;

void LinkButton::resized()
{
    hyperlink.setBounds (50, 50, juce::jmax (0, getWidth() - 100), juce::jmax (0, getHeight() - 100));
}
