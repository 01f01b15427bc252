#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** A teaching tip: a title and a paragraph. */
struct TutorialTip
{
    juce::String title, text;

    bool operator== (const TutorialTip& other) const { return title == other.title && text == other.text; }
};

/** The key a component is explained by: its "tutorialKey" property, "prop." and a property
    row's name, "btn." and a button's text, "label." and a label's text, or its component ID;
    otherwise its parent's key. Empty when nothing up the chain has one. */
juce::String getTutorialKey (const juce::Component* component);

/** The catalogue's tip for a key, compared without case and white space; any other "prop." key
    gets the generic property tip. */
std::optional<TutorialTip> findTutorialTip (const juce::String& key);

/** A generic tip by the component's kind, for components the catalogue has nothing for. */
TutorialTip getComponentHelpText (const juce::Component& component);

//==============================================================================
/** The green "Tutorial Mode ON" badge at the bottom left of the main window. */
class TutorialModeBadge : public juce::Component
{
public:
    TutorialModeBadge() = default;
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TutorialModeBadge)
};

//==============================================================================
/** The floating panel beside the mouse pointer that shows a tip. */
class TutorialMouseModal : public juce::Component
{
public:
    TutorialMouseModal() = default;

    /** Shows the tip beside a mouse position (screen coordinates), on the desktop when it is not. */
    void showTip (const juce::String& titleToShow, const juce::String& textToShow,
                  juce::Point<int> mousePosition);
    /** Makes the panel invisible and takes it off the desktop. */
    void hideTip();
    /** Places the panel beside its anchor on the anchor's display. */
    void placeAtAnchor();

    /** The panel's height for a text: its layout wrapped at 372 pixels plus 52, within 100..320. */
    static int heightForText (const juce::String& text);

    /** Where a panel of the size goes for a pointer position: below right of it, flipped left or
        up when it would pass the user area's right or bottom edge, and kept 8 pixels inside. An
        empty area places it without looking at a display. */
    static juce::Rectangle<int> placePanel (juce::Point<int> anchor, int width, int height,
                                            juce::Rectangle<int> userArea);

    void paint (juce::Graphics& g) override;

    juce::String title, text;
    juce::Point<int> anchor;
    int width = 400, height = 140;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TutorialMouseModal)
};

//==============================================================================
/**
    Tutorial mode: while it is on, a badge sits in the attached component and a timer explains
    the control under the mouse pointer in a floating panel. One for the whole process, made on
    first use; everything runs on the message thread.
*/
class TutorialModeManager : private juce::Timer
{
public:
    static TutorialModeManager& getInstance();

    /** Shows or hides the badge and starts or stops the 20 ms timer; off also hides the panel. */
    void setEnabled (bool on);
    bool isEnabled() const noexcept { return enabled; }

    /** The main component attaches itself at construction and detaches at destruction. */
    void attach (juce::Component* component);
    void detach();
    juce::Component* getAttachedComponent() const noexcept { return attached; }

    /** Puts the badge at the attached component's bottom left, in front; only while enabled. */
    void placeBadge();

    /** One tick of the timer: shows, moves or hides the panel for the mouse position. */
    void tick();

    TutorialModeBadge& getBadge() noexcept { return badge; }
    TutorialMouseModal& getPanel() noexcept { return panel; }

private:
    TutorialModeManager();
    void timerCallback() override { tick(); }

    juce::Component* attached = nullptr;
    TutorialModeBadge badge;
    TutorialMouseModal panel;
    bool enabled = false;
};
