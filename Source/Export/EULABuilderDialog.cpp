/*
 * Lets the user write a licence text, starting from a template if wanted, and stores it in the
 * project's state. openInWindow() builds the dialog, sizes it and hands it to a modal window. From
 * there the buttons drive everything: loading copies the chosen template into the editor, saving
 * encodes the editor's text into the state's EULA property, and cancelling ends the modal state.
 * Nothing reaches the project before Save is pressed.
 */
#include "Export/EULABuilderDialog.h"

#include "Common/Services/AppDialogs.h"
#include "Common/Services/EulaText.h"

#include <Parameters/Identifiers.h>

namespace
{
// The placeholders stay in the texts: the user fills them in.
const char* const eulaBuilderCommercialText =
    "END USER LICENSE AGREEMENT\n"
    "\n"
    "This End User License Agreement (\"Agreement\") is a legal agreement between you and [Company Name] "
    "(\"Licensor\") for the software product identified above (\"Software\").\n"
    "\n"
    "BY INSTALLING, COPYING, OR OTHERWISE USING THE SOFTWARE, YOU AGREE TO BE BOUND BY THE TERMS OF THIS "
    "AGREEMENT.\n"
    "\n"
    "1. LICENSE GRANT\n"
    "Licensor grants you a non-exclusive, non-transferable license to use the Software in accordance with "
    "the terms of this Agreement.\n"
    "\n"
    "2. RESTRICTIONS\n"
    "You may not reverse engineer, decompile, or disassemble the Software.\n"
    "\n"
    "3. TERMINATION\n"
    "This Agreement is effective until terminated. It will terminate automatically without notice if you "
    "fail to comply with any term of this Agreement.\n"
    "\n"
    "4. LIMITED WARRANTY\n"
    "THE SOFTWARE IS PROVIDED \"AS IS\" WITHOUT WARRANTY OF ANY KIND.\n"
    "\n"
    "Copyright (c) [Year] [Company Name]. All rights reserved.";

const char* const eulaBuilderMitText =
    "MIT License\n"
    "\n"
    "Copyright (c) [Year] [Company Name]\n"
    "\n"
    "Permission is hereby granted, free of charge, to any person obtaining a copy\n"
    "of this software and associated documentation files (the \"Software\"), to deal\n"
    "in the Software without restriction, including without limitation the rights\n"
    "to use, copy, modify, merge, publish, distribute, sublicense, and/or sell\n"
    "copies of the Software, and to permit persons to whom the Software is\n"
    "furnished to do so, subject to the following conditions:\n"
    "\n"
    "The above copyright notice and this permission notice shall be included in all\n"
    "copies or substantial portions of the Software.\n"
    "\n"
    "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\n"
    "IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,\n"
    "FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE\n"
    "AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER\n"
    "LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,\n"
    "OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE\n"
    "SOFTWARE.\n";

const char* const eulaBuilderCustomText = "Enter your custom EULA text here...";
} // namespace

// The tree is a reference-counted handle, so a save through it changes the caller's project and
// not a copy. The dialogs service is held by reference and has to outlive this component.
EULABuilderDialog::EULABuilderDialog (juce::ValueTree projectState, AppDialogs& dialogsToUse)
    : state (std::move (projectState))
    , dialogs (dialogsToUse)
{
    titleLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (titleLabel);

    addAndMakeVisible (templateLabel);
    // The item ids are the template constants that getTemplateText() switches on, so the two must
    // stay in step. ComboBox reserves id 0 for "nothing selected", so no template may use it.
    templateBox.addItem ("Standard Commercial License", commercialTemplate);
    templateBox.addItem ("Open Source License", openSourceTemplate);
    templateBox.addItem ("Custom License", customTemplate);
    // Preselects a template without loading it: the editor keeps its prompt until the load button
    // is pressed.
    templateBox.setSelectedId (commercialTemplate, juce::dontSendNotification);
    addAndMakeVisible (templateBox);

    // Capturing this is sound in these callbacks because the buttons are members and go away
    // together with the dialog.
    loadTemplateButton.onClick = [this] { loadTemplate(); };
    addAndMakeVisible (loadTemplateButton);

    addAndMakeVisible (eulaLabel);
    eulaEditor.setMultiLine (true);
    // Return has to start a new line here, as a licence text runs over many lines.
    eulaEditor.setReturnKeyStartsNewLine (true);
    eulaEditor.setText ("Enter your EULA text here...", false);
    addAndMakeVisible (eulaEditor);

    saveButton.onClick = [this] { saveEula(); };
    addAndMakeVisible (saveButton);
    cancelButton.onClick = [this] { closeWindow(); };
    addAndMakeVisible (cancelButton);
}

EULABuilderDialog::~EULABuilderDialog() = default;

void EULABuilderDialog::openInWindow (juce::ValueTree projectState, AppDialogs& dialogs)
{
    auto builder = std::make_unique<EULABuilderDialog> (std::move (projectState), dialogs);
    // The constructor sets no size, so this call is what first triggers resized() and lays out the
    // controls.
    builder->setSize (700, 600);

    // The window centres itself on the screen; it uses the toolkit's own title bar.
    AppDialogs::WindowRequest request;
    request.title = "EULA Builder";
    request.resizable = true;
    request.escapeKeyCloses = true;
    request.nativeTitleBar = false;
    // Ownership passes to the window here; builder must not be used after this call.
    dialogs.showModalWindow (request, std::move (builder));
}

// An unknown id gives an empty string, including the 0 that the box returns when nothing is
// selected; loading that would clear the editor.
juce::String EULABuilderDialog::getTemplateText (int templateId)
{
    switch (templateId)
    {
        case commercialTemplate:
            return eulaBuilderCommercialText;
        case openSourceTemplate:
            return eulaBuilderMitText;
        case customTemplate:
            return eulaBuilderCustomText;
        default:
            return {};
    }
}

// Replaces the whole editor content, edits included, without asking. The false keeps the editor
// from sending a change message.
void EULABuilderDialog::loadTemplate()
{
    eulaEditor.setText (getTemplateText (templateBox.getSelectedId()), false);
}

void EULABuilderDialog::saveEula()
{
    // Stored in the form the EULA import stores; an empty editor clears the EULA.
    const auto text = eulaEditor.getText();
    // Empty text skips the encoder, so a cleared EULA is stored as a plain empty string. The text
    // is not trimmed, so spaces alone still count as a EULA. The null undo manager means that the
    // change cannot be undone through one.
    state.setProperty (IDs::eula, text.isEmpty() ? juce::String() : EulaText::encode (text), nullptr);

    // Saving only confirms; the dialog stays open, so the user can go on editing and save again.
    dialogs.showMessage (juce::MessageBoxIconType::InfoIcon, "EULA Saved",
                         "EULA has been saved to the project settings.");
}

void EULABuilderDialog::closeWindow()
{
    // Does nothing when the component sits outside a DialogWindow. Ending the modal state with 0
    // discards whatever was typed since the last save.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

void EULABuilderDialog::paint (juce::Graphics& g)
{
    // Fills the whole area before drawing the outline. The controls start 20 pixels in, so they do
    // not cover the line.
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (getLocalBounds(), 1);
}

// Cuts strips from the top of the remaining area, so the order of the calls is the order on screen
// and a changed height moves everything below it. At 700 by 600 the inset leaves 660 by 560, of
// which the rows and gaps use 388; the rest stays empty at the bottom.
void EULABuilderDialog::resized()
{
    auto area = getLocalBounds().reduced (20);

    titleLabel.setBounds (area.removeFromTop (40));
    templateLabel.setBounds (area.removeFromTop (24));

    auto templateRow = area.removeFromTop (30);
    templateBox.setBounds (templateRow.removeFromLeft (200));
    templateRow.removeFromLeft (10);
    loadTemplateButton.setBounds (templateRow.removeFromLeft (120));

    area.removeFromTop (20);
    eulaLabel.setBounds (area.removeFromTop (24));
    // The height is fixed, so enlarging the window widens the editor but does not make it taller.
    eulaEditor.setBounds (area.removeFromTop (200));

    area.removeFromTop (20);
    auto buttonRow = area.removeFromTop (30);
    // Placed from the right edge, so Cancel is outermost. In a 700 pixel wide window it spans 600
    // to 680 and Save, after the gap of 10, spans 490 to 590.
    cancelButton.setBounds (buttonRow.removeFromRight (80));
    buttonRow.removeFromRight (10);
    saveButton.setBounds (buttonRow.removeFromRight (100));
}
