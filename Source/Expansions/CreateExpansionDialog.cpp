/*
 * Builds the expansion form as eight captioned rows: seven text editors and, in the last row, the
 * button that picks a banner image. The Field values index the editors and match the caption
 * order, so captions, editors and rows must stay in step. The form stores nothing itself: Create
 * hands the typed texts and the chosen file to onCreate, Cancel calls onCancel, and whoever set
 * these callbacks decides when closeDialog runs.
 */
#include "Expansions/CreateExpansionDialog.h"

#include "Common/Services/AppDialogs.h"

CreateExpansionDialog::CreateExpansionDialog (AppDialogs* dialogsToUse)
    : dialogs (dialogsToUse)
{
    for (const auto* caption : { "Name:", "Author:", "Version:", "Description:", "Plugin ID:", "Product ID:",
                                 "Store URL:", "Banner:" })
    {
        auto* label = labels.add (new juce::Label ({}, caption));
        addAndMakeVisible (label);
    }

    // Seven editors for eight captions; row 7, the banner, gets the button instead.
    for (int i = 0; i < numFields; ++i)
    {
        auto* editor = editors.add (new juce::TextEditor());
        editor->setMultiLine (false);
        addAndMakeVisible (editor);
    }

    // False sends no change notification, here and in setFieldText.
    editors[version]->setText ("1.0", false);

    addAndMakeVisible (bannerButton);
    addAndMakeVisible (createButton);
    addAndMakeVisible (cancelButton);

    bannerButton.onClick = [this] { chooseBanner(); };
    createButton.onClick = [this]
    {
        if (onCreate != nullptr)
            onCreate (getFieldText (name), getFieldText (author), getFieldText (version),
                      getFieldText (description), getFieldText (pluginId), getFieldText (productId),
                      getFieldText (storeUrl), bannerFile);
    };
    cancelButton.onClick = [this]
    {
        if (onCancel != nullptr)
            onCancel();
    };

    setSize (520, 430);
}

void CreateExpansionDialog::setFieldText (Field field, const juce::String& text)
{
    // The array gives null for an index out of range, so numFields is ignored here and reads as an
    // empty text in getFieldText.
    if (auto* editor = editors[field])
        editor->setText (text, false);
}

juce::String CreateExpansionDialog::getFieldText (Field field) const
{
    auto* editor = editors[field];
    return editor != nullptr ? editor->getText() : juce::String();
}

void CreateExpansionDialog::closeDialog()
{
    // Does nothing when the form is not inside a DialogWindow.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

void CreateExpansionDialog::chooseBanner()
{
    if (dialogs == nullptr)
        return;

    AppDialogs::FileRequest request;
    request.title = "Select banner image";
    request.patterns = "*.png;*.jpg;*.jpeg";

    dialogs->chooseFile (
        request,
        [safeThis = juce::Component::SafePointer<CreateExpansionDialog> (this)] (const juce::File& file)
        {
            // The form may be gone by the time the chooser answers. A cancelled choice is no
            // existing file, so an earlier banner stays.
            if (safeThis == nullptr || ! file.existsAsFile())
                return;

            safeThis->bannerFile = file;
            safeThis->bannerButton.setButtonText (file.getFileName());
        });
}

void CreateExpansionDialog::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff2a2a2a)); }

void CreateExpansionDialog::resized()
{
    auto area = getLocalBounds().reduced (16);

    for (int row = 0; row < labels.size(); ++row)
    {
        auto line = area.removeFromTop (28);
        labels[row]->setBounds (line.removeFromLeft (80));

        if (row < numFields)
            editors[row]->setBounds (line);
        else
            bannerButton.setBounds (line);

        area.removeFromTop (6);
    }

    // The rows end 6 below the last one; the buttons sit 12 below it.
    area.removeFromTop (6);
    auto buttons = area.removeFromTop (32);
    cancelButton.setBounds (buttons.removeFromRight (100));
    buttons.removeFromRight (10);
    createButton.setBounds (buttons.removeFromRight (140));
}
