/*
 * Draws a drop strip with a status label and two buttons, and passes what the user does to the
 * owner's callbacks. A drag is first checked by extension, then sets the hover flag that paint
 * turns into a highlight; the drop clears it and hands over one file. An unset callback makes its
 * action do nothing.
 */
#include "FXEditor/FXLoopPreviewBar.h"

FXLoopPreviewBar::FXLoopPreviewBar()
{
    getProperties().set ("tutorialKey", "fx.looppreview");

    statusLabel.setText ("Drop a loop to preview FX", juce::dontSendNotification);
    statusLabel.setJustificationType (juce::Justification::centredLeft);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (0xffc8d6e5));
    addAndMakeVisible (statusLabel);

    for (auto* button : { &playButton, &stopButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }
}

FXLoopPreviewBar::~FXLoopPreviewBar()
{
    playButton.removeListener (this);
    stopButton.removeListener (this);
}

void FXLoopPreviewBar::paint (juce::Graphics& g)
{
    const auto box = getLocalBounds().reduced (1);

    g.setColour (dragHover ? juce::Colour (0xff3ecf6e).withAlpha (0.25f) : juce::Colour (0xff2a3140));
    g.fillRoundedRectangle (box.toFloat(), 6.0f);
    g.setColour (juce::Colour (0xff556070));
    g.drawRoundedRectangle (box.toFloat(), 6.0f, 1.0f);

    g.setColour (juce::Colour (0xff8fa2bf));
    g.setFont (juce::Font (10.0f));
    g.drawText ("FX TEST LOOP", box.getX() + 8, box.getY(), box.getWidth() - 16,
                juce::jmin (box.getHeight(), 16), juce::Justification::centredLeft);
}

void FXLoopPreviewBar::resized()
{
    const auto bounds = getLocalBounds();
    const auto inner = bounds.reduced (8);
    const auto rowHeight = juce::jmax (0, inner.getHeight() - 14 - 4);

    // For a 300 by 60 bar the inner area is 284 by 44, so the row is 26 high at y 24. The right
    // 120 go to the buttons: Stop gets x 238 and Play x 182, both 52 wide, and the label keeps 160
    // from x 10.
    auto controls = juce::Rectangle<int> (inner.getX(), bounds.getY() + 24, inner.getWidth(), rowHeight);
    auto buttons = controls.removeFromRight (120);
    stopButton.setBounds (buttons.removeFromRight (56).reduced (2, 0));
    playButton.setBounds (buttons.removeFromRight (56).reduced (2, 0));

    statusLabel.setBounds (controls.getX() + 2, bounds.getY() + 22, juce::jmax (0, controls.getWidth() - 4),
                           juce::jmax (0, inner.getHeight() - 14));
}

// One matching path is enough for the whole drag to be taken.
bool FXLoopPreviewBar::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
        if (juce::File (path).hasFileExtension (acceptedExtensions))
            return true;

    return false;
}

void FXLoopPreviewBar::fileDragEnter (const juce::StringArray&, int, int) { setDragHover (true); }

void FXLoopPreviewBar::fileDragExit (const juce::StringArray&) { setDragHover (false); }

void FXLoopPreviewBar::filesDropped (const juce::StringArray& files, int, int)
{
    // Cleared before the early return, so the highlight goes even when nobody takes the loop.
    setDragHover (false);

    if (! onLoopDropped)
        return;

    for (const auto& path : files)
    {
        const juce::File file (path);

        if (file.existsAsFile())
        {
            // The owner is told first; a text it sets on the label meanwhile is replaced by the
            // file name. The return then ends the loop, so one drop delivers one file at most.
            onLoopDropped (file);
            statusLabel.setText (file.getFileName(), juce::dontSendNotification);
            return;
        }
    }
}

void FXLoopPreviewBar::buttonClicked (juce::Button* button)
{
    if (button == &playButton && onPlay)
        onPlay();
    else if (button == &stopButton && onStop)
        onStop();
}

void FXLoopPreviewBar::setDragHover (bool shouldHover)
{
    dragHover = shouldHover;
    repaint();
}
