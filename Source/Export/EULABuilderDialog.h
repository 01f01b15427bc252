#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AppDialogs;

/**
    The form in which the user writes a plug-in's end-user licence agreement, starting from one of
    three templates, and stores it as the project's EULA (the root's `eula` property).
*/
class EULABuilderDialog : public juce::Component
{
public:
    /** Item ids of the template drop-down. */
    enum Template
    {
        commercialTemplate = 1,
        openSourceTemplate = 2,
        customTemplate = 3
    };

    /** The dialog stores the EULA on the root of projectState; its confirmation goes through dialogs. */
    EULABuilderDialog (juce::ValueTree projectState, AppDialogs& dialogs);
    ~EULABuilderDialog() override;

    /** Opens a new builder for the project at 700 x 600, centred, in a resizable window titled
        "EULA Builder" that owns it and closes on Escape. Returns at once. */
    static void openInWindow (juce::ValueTree projectState, AppDialogs& dialogs);

    /** The text a template item puts into the editor, placeholders included; empty for any other id. */
    static juce::String getTemplateText (int templateId);

    /** Replaces the editor's whole text with the selected template's. */
    void loadTemplate();

    /** Stores the editor's text as the project's EULA, without an undo step, and confirms it. */
    void saveEula();

    juce::ComboBox& getTemplateBox() noexcept { return templateBox; }
    juce::TextEditor& getEulaEditor() noexcept { return eulaEditor; }
    juce::TextButton& getLoadTemplateButton() noexcept { return loadTemplateButton; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getTemplateLabel() noexcept { return templateLabel; }
    juce::Label& getEulaLabel() noexcept { return eulaLabel; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** Leaves the modal state of the window around the dialog, which closes it. */
    void closeWindow();

    juce::ValueTree state;
    AppDialogs& dialogs;

    juce::Label titleLabel{ {}, "EULA Builder" };
    juce::Label templateLabel{ {}, "Template:" };
    juce::ComboBox templateBox;
    juce::TextButton loadTemplateButton{ "Load Template" };
    juce::Label eulaLabel{ {}, "EULA Text:" };
    juce::TextEditor eulaEditor;
    juce::TextButton saveButton{ "Save EULA" };
    juce::TextButton cancelButton{ "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EULABuilderDialog)
};
