/*
 * Adds a click callback to a JUCE label, with a hand pointer on entry while one is set.
 */
#include "ExportClickableLabel.h"

void ExportClickableLabel::mouseEnter (const juce::MouseEvent& e)
{
    juce::Label::mouseEnter (e);
    if (onClick != nullptr)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ExportClickableLabel::mouseExit (const juce::MouseEvent& e)
{
    juce::Label::mouseExit (e);
    // Restored without checking onClick, so clearing the callback mid-hover leaves no hand behind.
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void ExportClickableLabel::mouseUp (const juce::MouseEvent& e)
{
    juce::Label::mouseUp (e);
    // A release after a drag is no click.
    if (onClick != nullptr && e.getDistanceFromDragStart() < 4)
        onClick();
}
