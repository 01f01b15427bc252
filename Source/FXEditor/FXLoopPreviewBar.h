#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The strip at the top of the FX asset panel that collects a test loop: an audio file dropped on
    it and the Play and Stop presses go to the owner, which plays the loop through the FX chain.
    Files are accepted by their extension; the bar reads none of their bytes.
*/
class FXLoopPreviewBar : public juce::Component,
                         public juce::FileDragAndDropTarget,
                         private juce::Button::Listener
{
public:
    FXLoopPreviewBar();
    ~FXLoopPreviewBar() override;

    /** The extensions of the loop files the bar takes, compared without regard to case. */
    static constexpr const char* acceptedExtensions = ".wav;.aif;.aiff;.flac;.ogg;.mp3";

    std::function<void (const juce::File& loop)> onLoopDropped;
    std::function<void()> onPlay;
    std::function<void()> onStop;

    juce::TextButton playButton{ "Play" };
    juce::TextButton stopButton{ "Stop" };
    juce::Label statusLabel;

    /** True while a file drag the bar takes is over it. */
    bool isDragHovering() const noexcept { return dragHover; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    void buttonClicked (juce::Button* button) override;
    void setDragHover (bool shouldHover);

    bool dragHover = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXLoopPreviewBar)
};
