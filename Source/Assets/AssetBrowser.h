#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The left-hand side panel of the main window: a fixed header "Assets / Components" with a
    "Hide" button, and one content component below it that the owner chooses by page. The panel
    never owns or deletes its content. Message thread only.
*/
class AssetBrowser : public juce::Component
{
public:
    /** With showBetaNotice, a notice line is shown below the header until switched off. */
    explicit AssetBrowser (bool showBetaNotice);
    ~AssetBrowser() override;

    /** Shows this component below the header (nullptr for none); the previous one is removed
        when it is still a child of the panel. The same component again is only made visible. */
    void setContent (juce::Component* content);

    /** The component shown below the header, or nullptr. */
    juce::Component* getContent() const noexcept { return contentComponent.getComponent(); }

    /** Removes the content without showing another: the owner is about to replace it. */
    void detachContent();

    /** Removes the beta notice for good. */
    void hideBetaNotice();

    bool isShowingBetaNotice() const noexcept { return showBetaNotice; }

    /** Called when "Hide" is clicked. */
    std::function<void()> onToggleVisibility;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The header's height: the top 28 pixels, less in a shorter panel. */
    static constexpr int headerHeight = 28;

    juce::Label titleLabel;
    juce::TextButton hideButton{ "Hide" };
    juce::Label noticeLabel;

private:
    juce::Component::SafePointer<juce::Component> contentComponent;
    bool showBetaNotice = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssetBrowser)
};
