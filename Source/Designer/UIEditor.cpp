#include "Designer/UIEditor.h"

UIEditor::UIEditor()
{
    viewport.setViewedComponent (&firstPanel, false);
    addAndMakeVisible (viewport);
}

UIEditor::~UIEditor() { viewport.setViewedComponent (nullptr, false); }

void UIEditor::showPropertyPanel (int panelNumber)
{
    shownPanel = panelNumber == 2 ? 2 : 1;
    viewport.setViewedComponent (shownPanel == 2 ? &secondPanel : &firstPanel, false);
    resized();
}

void UIEditor::resized()
{
    viewport.setBounds (getLocalBounds());

    if (auto* panel = viewport.getViewedComponent())
        panel->setSize (juce::jmax (1, viewport.getMaximumVisibleWidth()),
                        juce::jmax (1, panel->getHeight()));
}
