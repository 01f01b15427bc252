/*
 * Builds the asset panel and keeps one of its three pages in view. One index ties everything
 * together: a button's position in tabButtons, the page it shows and the hint under it, so a click
 * only has to pass that index to showTab. Clicks on a template card travel out through
 * onTemplateSelected. Painting and layout work from fixed strip heights, and the pages take the
 * space left over.
 */
#include "FXEditor/FXAssetPanel.h"

namespace
{
const char* fxAssetPanelHint (int tab)
{
    switch (tab)
    {
        case 1:
            return "Click to load template";
        case 2:
            return "Drag module sets to canvas";
        default:
            return "Drag components to canvas";
    }
}
} // namespace

FXAssetPanel::FXAssetPanel()
{
    for (const auto* text : { "Components", "Templates", "Modules" })
    {
        auto* button = tabButtons.add (new FXTabButton (text));
        // The button is already in the array, so size() - 1 is its own index: 0 for the first, 2
        // for the third. The index is captured by value, as the loop moves on.
        button->onClick = [this, index = tabButtons.size() - 1] { showTab (index); };
        addAndMakeVisible (button);
    }

    tabButtons[0]->setSelected (true);

    hintLabel.setText (fxAssetPanelHint (0), juce::dontSendNotification);
    hintLabel.setColour (juce::Label::textColourId, juce::Colour (120, 120, 125));
    hintLabel.setFont (juce::Font (10.0f));
    hintLabel.setJustificationType (juce::Justification::centred);

    addAndMakeVisible (hintLabel);
    addAndMakeVisible (componentsTab);
    addAndMakeVisible (loopPreviewBar);
    // Added hidden, which matches currentTab starting at 0 without a call to showTab.
    addChildComponent (templatesTab);
    addChildComponent (modulesTab);

    templatesTab.onTemplateSelected = [this] (const FXTemplateItem& item)
    {
        // Tested at each click, so the owner may set the callback after construction or leave it
        // empty.
        if (onTemplateSelected)
            onTemplateSelected (item.name);
    };
}

void FXAssetPanel::showTab (int index)
{
    currentTab = index;

    // The index is not range-checked: outside 0 to 2, no button is selected and no page is
    // visible.
    for (int i = 0; i < tabButtons.size(); ++i)
        tabButtons[i]->setSelected (i == index);

    componentsTab.setVisible (index == 0);
    templatesTab.setVisible (index == 1);
    modulesTab.setVisible (index == 2);

    hintLabel.setText (fxAssetPanelHint (index), juce::dontSendNotification);
}

void FXAssetPanel::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    g.fillAll (juce::Colour (35, 35, 40));

    g.setGradientFill (juce::ColourGradient (juce::Colour (48, 48, 53), 0.0f, 0.0f, juce::Colour (40, 40, 45),
                                             0.0f, 36.0f, false));
    g.fillRect (0, 0, getWidth(), 36);
    g.setColour (juce::Colour (60, 60, 65));
    g.drawHorizontalLine (35, 0.0f, width);

    const auto hintTop = getHeight() - 20;
    g.setColour (juce::Colour (40, 40, 45));
    g.fillRect (0, hintTop, getWidth(), 20);
    g.setColour (juce::Colour (55, 55, 60));
    g.drawHorizontalLine (hintTop, 0.0f, width);
}

void FXAssetPanel::resized()
{
    auto area = getLocalBounds();
    loopPreviewBar.setBounds (area.removeFromTop (72).reduced (6, 4));

    auto tabRow = area.removeFromTop (36).reduced (4);
    // Whole pixels: a panel 250 wide leaves a row of 242, so each tab gets 80 and 2 pixels stay
    // free on the right.
    const auto tabWidth = tabRow.getWidth() / 3;
    for (auto* button : tabButtons)
        button->setBounds (tabRow.removeFromLeft (tabWidth).reduced (1));

    // The same 20 pixels that paint() fills at the bottom; change both together.
    hintLabel.setBounds (area.removeFromBottom (20));

    for (auto* page : std::initializer_list<juce::Component*>{ &componentsTab, &templatesTab, &modulesTab })
        page->setBounds (area);
}
