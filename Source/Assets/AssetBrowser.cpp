/*
 * Lays out a side panel made of a header strip, an optional notice line and one content component
 * it borrows. setContent, detachContent and hideBetaNotice change which children are present and
 * then call resized, the one place where bounds are dealt out. The content is held through a
 * SafePointer, so a component its owner has already deleted reads as nullptr here.
 */
#include "Assets/AssetBrowser.h"

AssetBrowser::AssetBrowser (bool showBetaNoticeToUse)
    : showBetaNotice (showBetaNoticeToUse)
{
    titleLabel.setText ("Assets / Components", juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff9500));
    addAndMakeVisible (titleLabel);

    hideButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2a2a2a));
    hideButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffcccccc));
    hideButton.onClick = [this]
    {
        // Calling an empty std::function would throw, so a panel with no handler set ignores the
        // click.
        if (onToggleVisibility != nullptr)
            onToggleVisibility();
    };
    addAndMakeVisible (hideButton);

    if (showBetaNotice)
    {
        noticeLabel.setText ("BETA NOTICE: This panel is still under development. Some connectivity "
                             "features may be limited.",
                             juce::dontSendNotification);
        noticeLabel.setFont (juce::Font (12.0f, juce::Font::bold));
        noticeLabel.setColour (juce::Label::textColourId, juce::Colours::orange);
        noticeLabel.setJustificationType (juce::Justification::centred);
        addAndMakeVisible (noticeLabel);
    }
}

AssetBrowser::~AssetBrowser()
{
    // The owner keeps its content; it only stops being our child.
    detachContent();
}

void AssetBrowser::setContent (juce::Component* content)
{
    // After the old content has been deleted elsewhere, getComponent gives nullptr, so setContent
    // (nullptr) also ends here.
    if (content == contentComponent.getComponent())
    {
        if (content != nullptr)
        {
            content->setVisible (true);
            content->repaint();
        }
        return;
    }

    // The owner may have moved the old component to another parent meanwhile; only a child that is
    // still ours is removed.
    if (auto* old = contentComponent.getComponent(); old != nullptr && old->getParentComponent() == this)
        removeChildComponent (old);

    contentComponent = content;

    if (content != nullptr)
        addAndMakeVisible (content);

    // The panel's own size has not changed, so the framework would not lay out the new content by
    // itself.
    resized();
}

void AssetBrowser::detachContent()
{
    if (auto* old = contentComponent.getComponent(); old != nullptr && old->getParentComponent() == this)
        removeChildComponent (old);

    contentComponent = nullptr;
    resized();
}

void AssetBrowser::hideBetaNotice()
{
    showBetaNotice = false;
    removeChildComponent (&noticeLabel);
    resized();
}

void AssetBrowser::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a1a1a));
    g.setColour (juce::Colour (0xff3d2a1a));
    g.fillRect (0, 0, getWidth(), headerHeight);
    g.setColour (juce::Colour (0xff3a3a3a));
    g.fillRect (0, headerHeight - 1, getWidth(), 1);
    g.fillRect (getWidth() - 1, 0, 1, getHeight());
}

void AssetBrowser::resized()
{
    // Each strip is cut off what the previous one left, so the order sets the layout. With the
    // notice, a panel of 200 by 400 gives the header 28 pixels, the notice 32, and the content 200
    // by 340 from y = 60.
    auto area = getLocalBounds();
    auto header = area.removeFromTop (headerHeight);

    hideButton.setBounds (header.removeFromRight (50).reduced (4));
    header.removeFromLeft (8);
    titleLabel.setBounds (header);

    if (showBetaNotice)
        noticeLabel.setBounds (area.removeFromTop (32).reduced (8, 2));

    if (auto* content = contentComponent.getComponent())
        content->setBounds (area);
}
