#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AppDialogs;

/** The form of a new expansion's details, also used to edit an installed one. */
class CreateExpansionDialog : public juce::Component
{
public:
    /** The chooser of the banner goes through the dialogs; without them it does not open. */
    explicit CreateExpansionDialog (AppDialogs* dialogsToUse);

    /** The seven fields in the order of the form. */
    enum Field
    {
        name,
        author,
        version,
        description,
        pluginId,
        productId,
        storeUrl,
        numFields
    };

    std::function<void (const juce::String& name, const juce::String& author, const juce::String& version,
                        const juce::String& description, const juce::String& pluginId,
                        const juce::String& productId, const juce::String& storeUrl,
                        const juce::File& banner)>
        onCreate;
    std::function<void()> onCancel;

    void setFieldText (Field field, const juce::String& text);
    juce::String getFieldText (Field field) const;
    juce::TextEditor& getEditor (Field field) { return *editors[field]; }

    juce::TextButton& getCreateButton() noexcept { return createButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    juce::TextButton& getBannerButton() noexcept { return bannerButton; }

    /** The banner chosen in this dialog; empty until one is. */
    const juce::File& getBannerFile() const noexcept { return bannerFile; }

    /** Leaves the modal state of the window around the dialog. */
    void closeDialog();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void chooseBanner();

    AppDialogs* dialogs;
    juce::OwnedArray<juce::Label> labels;
    juce::OwnedArray<juce::TextEditor> editors;
    juce::TextButton bannerButton{ "Choose Image..." };
    juce::TextButton createButton{ "Create Expansion" };
    juce::TextButton cancelButton{ "Cancel" };
    juce::File bannerFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateExpansionDialog)
};
