#include "Common/PropertyRows/SectionHeaderClicks.h"

SectionHeaderClicks::SectionHeaderClicks (juce::PropertyPanel& panelToWatch)
    : panel (panelToWatch)
{
    panel.addMouseListener (this, true);
}

SectionHeaderClicks::~SectionHeaderClicks() { panel.removeMouseListener (this); }

int SectionHeaderClicks::headerIndexAt (const juce::MouseEvent& event) const
{
    auto* section = event.eventComponent;
    auto* holder = panel.getViewport().getViewedComponent();

    if (section == nullptr || holder == nullptr || section->getParentComponent() != holder ||
        section->getName().isEmpty())
        return -1;

    const auto headerHeight =
        section->getLookAndFeel().getPropertyPanelSectionHeaderHeight (section->getName());
    const auto at = event.getEventRelativeTo (section).getPosition();

    if (at.y < 0 || at.y >= headerHeight || at.x < 0 || at.x >= section->getWidth())
        return -1;

    // The holder keeps its sections top to bottom in the panel's order (its child order is not).
    int index = 0;

    for (auto* other : holder->getChildren())
        if (other != section && other->getName().isNotEmpty() && other->getY() < section->getY())
            ++index;

    return index;
}

void SectionHeaderClicks::mouseDown (const juce::MouseEvent& event)
{
    pressedSection = headerIndexAt (event);

    // The second press of a double click keeps what the first click made.
    if (pressedSection >= 0 && event.getNumberOfClicks() == 1)
        openAfterClick = ! panel.isSectionOpen (pressedSection);
}

// Runs after the section's own handling of the same event, so the state set here is the one
// that stays, whatever the toolkit's rule did with the click.
void SectionHeaderClicks::settle (const juce::MouseEvent& event)
{
    if (pressedSection < 0 || event.mouseWasDraggedSinceMouseDown() ||
        headerIndexAt (event) != pressedSection)
        return;

    if (panel.isSectionOpen (pressedSection) != openAfterClick)
        panel.setSectionOpen (pressedSection, openAfterClick);
}

void SectionHeaderClicks::mouseUp (const juce::MouseEvent& event) { settle (event); }

void SectionHeaderClicks::mouseDoubleClick (const juce::MouseEvent& event) { settle (event); }
