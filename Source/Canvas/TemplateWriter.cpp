#include "TemplateWriter.h"

#include "Assets/TemplateLibrary.h"
#include "Canvas/GUIView.h"

#include <GUI/ControlDialogs.h>
#include <GUI/GuiLayoutTree.h>
#include <Parameters/Identifiers.h>

#include <optional>
#include <utility>
#include <vector>

namespace
{
const juce::String templateTitle = "Save Template";
constexpr int writeBufferSize = 16384;

// The name dialog is modal: at most one is open in the program at a time, and a second
// request while it runs (a key or menu reached through its loop) is ignored.
bool templateDialogOpen = false;

void reportTemplateProblem (const juce::String& message)
{
    ControlDialogs::getInstance().showInformation (templateTitle, message);
}

/** The selection in selection order, each component once, only those whose node exists;
    else the GUI node's selectedComp when its node exists. */
juce::Array<int> collectTemplateComponents (GUIView& canvas)
{
    juce::Array<int> saved;

    for (auto compIndex : canvas.getSelection())
        if (canvas.findComponentNode (compIndex).isValid())
            saved.addIfNotAlreadyThere (compIndex);

    if (saved.isEmpty())
    {
        const int selected = canvas.getGuiNode().getProperty (IDs::selectedComp, 0);

        if (canvas.findComponentNode (selected).isValid())
            saved.add (selected);
    }

    return saved;
}

/** Writes into a temporary file beside the target; the caller moves it into place. */
bool writeTemporary (const juce::TemporaryFile& temporary, const void* data, size_t numBytes)
{
    juce::FileOutputStream stream (temporary.getFile(), writeBufferSize);

    if (! stream.openedOk())
        return false;

    stream.setPosition (0);
    stream.truncate();

    if (! stream.write (data, numBytes))
        return false;

    stream.flush();
    return stream.getStatus().wasOk();
}

/** The canvas painted with only the saved components' designs shown, scaled into a
    transparent square; every design's visibility is put back afterwards. */
juce::Image renderTemplatePreview (GUIView& canvas, const juce::Array<int>& saved, juce::Rectangle<int> area)
{
    std::vector<std::pair<juce::Component::SafePointer<juce::Component>, bool>> wasVisible;

    for (auto* child : canvas.getChildren())
        wasVisible.emplace_back (child, child->isVisible());

    for (const auto& node : getComponentNodes (canvas.getGuiNode()))
        if (auto* design = canvas.getDesigns().findComponentForNode (node))
            design->setVisible (saved.contains (static_cast<int> (node.getProperty (IDs::compIndex, 0))));

    auto capture = area.expanded (1).getIntersection (canvas.getLocalBounds());

    if (capture.isEmpty())
        capture = canvas.getLocalBounds();

    juce::Image preview (juce::Image::ARGB, TemplateWriter::previewSize, TemplateWriter::previewSize, true);

    if (! capture.isEmpty())
    {
        juce::Image shot (juce::Image::ARGB, capture.getWidth(), capture.getHeight(), true);

        {
            juce::Graphics g (shot);
            g.setOrigin (-capture.getPosition());
            canvas.paintEntireComponent (g, true);
        }

        juce::Graphics g (preview);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageWithin (shot, 0, 0, preview.getWidth(), preview.getHeight(),
                           juce::RectanglePlacement::centred);
    }

    for (auto& [component, visible] : wasVisible)
        if (component != nullptr)
            component->setVisible (visible);

    return preview;
}
} // namespace

//==============================================================================
void TemplateWriter::saveSelectionAsTemplate (GUIView& canvas)
{
    if (templateDialogOpen)
        return;

    ControlDialogs::TextPrompt prompt;
    prompt.title = templateTitle;
    prompt.message = "Template name:";
    prompt.editorName = "name";
    prompt.editorLabel = "Name:";
    prompt.confirmButton = "OK";
    prompt.cancelButton = "Cancel";
    prompt.confirmKey = juce::KeyPress (juce::KeyPress::returnKey);
    prompt.cancelKey = juce::KeyPress (juce::KeyPress::escapeKey);

    juce::Component::SafePointer<GUIView> safeCanvas (&canvas);
    std::optional<juce::String> answer;

    {
        const juce::ScopedValueSetter<bool> open (templateDialogOpen, true);
        answer = ControlDialogs::getInstance().askForText (prompt);
    }

    // The canvas may have gone while the dialog ran its loop.
    if (safeCanvas != nullptr)
        writeSelectionTemplate (canvas, answer.has_value() ? 1 : 0, answer.value_or (juce::String()));
}

juce::String TemplateWriter::makeTemplateFileName (const juce::String& typedName)
{
    const auto legal = juce::File::createLegalFileName (typedName.trim());

    // A name that reaches a path never names the folder itself or its parent.
    if (legal.trim().isEmpty() || legal == "." || legal == ".." || legal.containsAnyOf ("/\\"))
        return {};

    return legal;
}

juce::Rectangle<int> TemplateWriter::getTemplateNodeBounds (const juce::ValueTree& node)
{
    if (! node.isValid())
        return {};

    const auto read = [&node] (const juce::Identifier& id)
    { return static_cast<int> (node.getProperty (id, 0)); };

    if (node.hasType (IDs::PanelContainer) || node.hasType (IDs::PANELCONTAINER))
        return { read (IDs::x), read (IDs::y), read (IDs::width), read (IDs::height) };

    return { read (IDs::x), read (IDs::y), node.hasProperty (IDs::w) ? read (IDs::w) : read (IDs::width),
             node.hasProperty (IDs::h) ? read (IDs::h) : read (IDs::height) };
}

juce::File TemplateWriter::writeSelectionTemplate (GUIView& canvas, int dialogResult,
                                                   const juce::String& typedName)
{
    const auto trimmed = typedName.trim();

    if (dialogResult != 1 || trimmed.isEmpty())
        return {};

    const auto fileName = makeTemplateFileName (trimmed);

    if (fileName.isEmpty())
    {
        reportTemplateProblem ("\"" + trimmed +
                               "\" cannot be used as a template name: choose a name with letters or "
                               "digits, without slashes, that is not \".\" or \"..\".");
        return {};
    }

    const auto saved = collectTemplateComponents (canvas);

    juce::ValueTree templateTree (IDs::Template);
    templateTree.setProperty (IDs::version, 1, nullptr);
    juce::Rectangle<int> area;

    for (auto compIndex : saved)
    {
        const auto node = canvas.findComponentNode (compIndex);
        const auto bounds = getTemplateNodeBounds (node);
        area = templateTree.getNumChildren() == 0 ? bounds : area.getUnion (bounds);
        templateTree.appendChild (node.createCopy(), nullptr);
    }

    if (templateTree.getNumChildren() == 0 || area.getWidth() <= 0 || area.getHeight() <= 0)
        return {};

    const auto folder = getTemplatesFolder();

    if (! folder.isDirectory())
    {
        reportTemplateProblem ("The templates folder could not be created:\n" + folder.getFullPathName());
        return {};
    }

    const auto templateFile = folder.getChildFile (fileName + templateExtension);
    const auto previewFile = templateFile.withFileExtension ("png");

    juce::MemoryOutputStream xmlText;

    if (auto xml = templateTree.createXml())
        xml->writeTo (xmlText);

    juce::MemoryOutputStream pngData;
    juce::PNGImageFormat png;
    const bool previewEncoded = png.writeImageToStream (renderTemplatePreview (canvas, saved, area), pngData);

    // Both files are complete beside their targets before either is replaced; the
    // temporaries delete themselves when they were not moved.
    juce::TemporaryFile templateTemporary (templateFile);
    juce::TemporaryFile previewTemporary (previewFile);

    const bool previewWritten =
        previewEncoded && writeTemporary (previewTemporary, pngData.getData(), pngData.getDataSize());

    if (xmlText.getDataSize() == 0 ||
        ! writeTemporary (templateTemporary, xmlText.getData(), xmlText.getDataSize()) ||
        ! templateTemporary.overwriteTargetFileWithTemporary())
    {
        reportTemplateProblem ("The template could not be written to:\n" + templateFile.getFullPathName());
        return {};
    }

    // The template is in place and stays: without its preview it is still a template. A preview
    // of an earlier template under this name would show the wrong components, so it goes.
    if (! previewWritten || ! previewTemporary.overwriteTargetFileWithTemporary())
    {
        if (previewFile.existsAsFile())
            previewFile.deleteFile();

        reportTemplateProblem ("The template's preview could not be written to:\n" +
                               previewFile.getFullPathName());
    }

    if (TemplateBrowser::onTemplatesChanged)
        TemplateBrowser::onTemplatesChanged();

    return templateFile;
}
