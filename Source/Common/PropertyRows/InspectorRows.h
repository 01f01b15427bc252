#pragma once

#include "Common/Services/AppDialogs.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

/** The three ordered lists of rows every inspector page returns; the property panel takes
    ownership of the rows when the sections are added. */
struct InspectorSections
{
    juce::OwnedArray<juce::PropertyComponent> general, style, control;

    bool isEmpty() const noexcept { return general.isEmpty() && style.isEmpty() && control.isEmpty(); }
};

//==============================================================================
/** A row whose button opens a colour selector in a call-out; the chosen colour is written as
    lower-case hexadecimal ARGB text. The call-out closes with the row, so it never writes
    through a row that is gone. */
class ColorSelectButton : public juce::ButtonPropertyComponent, private juce::ChangeListener
{
public:
    ColorSelectButton (const juce::Value& colourValue, const juce::String& label);
    ~ColorSelectButton() override;

    juce::String getButtonText() const override { return "Select a color..."; }
    void buttonClicked() override;

    /** The selector of the open call-out, or null. */
    juce::ColourSelector* getOpenSelector() const noexcept { return selector.getComponent(); }

    /** Hex digits of the text read as ARGB; other characters are skipped. */
    static juce::Colour parseColour (const juce::String& text);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::Value value;
    juce::Component::SafePointer<juce::ColourSelector> selector;
    juce::Component::SafePointer<juce::CallOutBox> callOut;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorSelectButton)
};

//==============================================================================
/** A row that loads an image file for an image-bearing component: it writes the image's name,
    path and size, and for a film strip cuts it into square frames. Its button follows the image
    name, so an undo of a choice shows at once. */
class LoadImageButton : public juce::ButtonPropertyComponent, private juce::Value::Listener
{
public:
    LoadImageButton (const juce::Value& imageName, const juce::Value& imagePath,
                     const juce::Value& frameHeight, const juce::Value& frameWidth, const juce::Value& width,
                     const juce::Value& height, const juce::String& label, bool isFilmstrip,
                     const juce::String& dialogTitle, const juce::Value& frameCount);
    ~LoadImageButton() override;

    juce::String getButtonText() const override { return imageNameValue.toString(); }
    void buttonClicked() override;

    /** The chooser's result: an empty or unreadable file writes nothing. */
    void applyChosenFile (const juce::File& file);

    /** Replaces the dialogs the row opens its chooser with (the native ones by default). */
    void setDialogs (std::unique_ptr<AppDialogs> dialogsToUse) { dialogs = std::move (dialogsToUse); }

private:
    void valueChanged (juce::Value&) override { refresh(); }

    juce::Value imageNameValue, imagePathValue, frameHeightValue, frameWidthValue, widthValue, heightValue;
    bool filmstrip;
    juce::String chooserTitle;
    juce::Value frameCountValue;
    std::unique_ptr<AppDialogs> dialogs; // holds the chooser of the last click

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadImageButton)
};

//==============================================================================
/** A row that loads the GUI's background image; the GUI takes the image's size. */
class LoadBGButton : public juce::ButtonPropertyComponent
{
public:
    LoadBGButton (const juce::Value& bgImageName, const juce::Value& bgImagePath, const juce::Value& guiWidth,
                  const juce::Value& guiHeight, const juce::String& label);

    juce::String getButtonText() const override { return "Choose file..."; }
    void buttonClicked() override;

    /** The chooser's result: name and path are written even when the file is no image; the
        size only when it is one. */
    void applyChosenFile (const juce::File& file);

    void setDialogs (std::unique_ptr<AppDialogs> dialogsToUse) { dialogs = std::move (dialogsToUse); }

private:
    juce::Value nameValue, pathValue, guiWidthValue, guiHeightValue;
    std::unique_ptr<AppDialogs> dialogs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadBGButton)
};

//==============================================================================
/** "No Link" and seven parameter items per child of the preset, for the layer link rows. Adds
    nothing for an invalid preset. */
void buildLayerControlLinkChoices (juce::StringArray& itemTexts, juce::Array<juce::var>& itemValues,
                                   const juce::ValueTree& preset);

/** The text with every character that an XML name cannot hold at its place replaced by "_";
    the length stays. */
juce::String makeValidXmlName (const juce::String& text);

/** True for a non-empty text that is an XML 1.0 name. */
bool isValidXmlNameText (const juce::String& text);

/** The image name a chosen file gives: its name without extension, made a valid XML name. */
juce::String imageNameForFile (const juce::File& file);
