/*
 * Builds the four bundled project templates, writes them into the application data folder and
 * clears away generated files that are no longer wanted. Each GUI tree is wrapped in a blank
 * project that gets a version stamp, a plugin type and presets, and is then written unless the
 * existing file must be kept. The stamp is what tells generated files from a user's own: template
 * files are removed only when they carry one. Writing comes first, then the clean-up of retired
 * titles and of GUI templates under the current names.
 */
#include "Assets/ProfessionalProjectTemplates.h"

#include "Assets/DrumMachineTemplates.h"
#include "Assets/FactoryPresetSets.h"
#include "Assets/ProfessionalTemplateImages.h"
#include "Assets/ProfessionalTemplateRoots.h"
#include "Assets/ShowcaseTemplates.h"
#include "Assets/TemplateGranularVisuals.h"
#include "Assets/TemplateLibrary.h"
#include "Common/Services/ProjectFiles.h"

#include <Parameters/AppDataLocation.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/SafeReaders.h>

namespace
{
const juce::String guiTemplateExtension{ ".kvrnoTemplate" };

// Earlier versions generated these; their files go, a user's own under the same name stays.
const char* const retiredTitles[] = {
    "Kavrino Walkthrough Showcase", "Kavrino Synth Template",          "Kavrino EQ Mastering Showcase",
    "Kavrino Advanced EQ Lab",      "Kavrino Granular Synth Showcase", "Kavrino Granular Texture Lab",
    "Kavrino Power EQ Lab",         "Kavrino Guitar Texture Lab"
};

// Names whose stamped GUI templates are removed; the projects written under the first four have
// another extension and are not touched by that.
const char* const currentNames[] = { "Kavrino Synth Showcase", "Kavrino FX Showcase",
                                     "Kavrino Drum Machine Lab", "Kavrino Pad Lab", "Default" };

int stampOf (const juce::ValueTree& node)
{
    // A missing stamp reads as 0, so a generated file needs a stamp of at least 1.
    return node.isValid() ? (int) node.getProperty (IDs::professionalTemplateVersion, 0) : 0;
}

// A file that does not parse gives an invalid tree, which carries no stamp.
juce::ValueTree readTreeFromFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    if (const auto xml = SafeReaders::parseXmlFile (file))
        return juce::ValueTree::fromXml (*xml);

    return {};
}

void deleteIfStamped (const juce::File& file)
{
    // Unlike removeStampedTemplateFile, this leaves a preview picture beside the file alone.
    if (file.existsAsFile() && hasProfessionalTemplateStamp (readTreeFromFile (file)))
        file.deleteFile();
}
} // namespace

bool hasProfessionalTemplateStamp (const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return false;

    if (stampOf (tree) > 0)
        return true;

    // The stamp may sit on the root or on its GUI node, and a bare GUI tree is its own node.
    // Without a GUI child the lookup gives an invalid tree, which counts as unstamped.
    const auto gui = tree.hasType (IDs::GUI) ? tree : tree.getChildWithName (IDs::GUI);
    return stampOf (gui) > 0;
}

juce::ValueTree buildProfessionalTemplateProject (const juce::String& title, const juce::ValueTree& gui,
                                                  ProfessionalTemplateKind kind)
{
    auto root = createBlankProjectRoot();
    // Without this stamp the next run would take the written file for a user's own and never
    // update it.
    root.setProperty (IDs::professionalTemplateVersion, currentProfessionalTemplateVersion, nullptr);
    root.setProperty (IDs::allowTemplateGranularVisuals, false, nullptr);

    if (auto instrument = root.getChildWithName (IDs::INSTRUMENT); instrument.isValid())
        instrument.setProperty (IDs::instrumentName, title, nullptr);

    auto guiNode = root.getChildWithName (IDs::GUI);
    if (guiNode.isValid())
    {
        // This fills the node already in the root, so it keeps its place there; the children are
        // copied and the caller's tree stays as it was.
        guiNode.copyPropertiesAndChildrenFrom (gui, nullptr);
    }
    else
    {
        // A tree can have only one parent, so a copy is added and the caller's tree stays free.
        guiNode = gui.createCopy();
        root.appendChild (guiNode, nullptr);
    }
    // Set after the copy, which replaces all properties of the node and would wipe an earlier
    // value.
    guiNode.setProperty (IDs::allowTemplateGranularVisuals, false, nullptr);

    pruneGranularVisualNodes (root, false);

    // The plugin type is 0 for a synth, 1 for an effect and 2 for a drum machine; each kind also
    // gets its own presets.
    switch (kind)
    {
        case ProfessionalTemplateKind::fx:
            setTemplatePluginType (root, 1);
            addCleanConsoleFXPresets (root);
            break;
        case ProfessionalTemplateKind::drumMachine:
            setTemplatePluginType (root, 2);
            addDrumMachineLabPreset (root);
            break;
        case ProfessionalTemplateKind::synth:
            setTemplatePluginType (root, 0);
            addAuroraSynthPresets (root);
            break;
    }

    updateGranularVisualNodesInProject (root);
    return root;
}

void writeProfessionalTemplateFile (const juce::File& file, const juce::ValueTree& tree, bool overwrite)
{
    if (file.exists())
    {
        // Without overwrite, whatever exists at the path is kept, unread.
        if (! overwrite)
            return;

        // Every start writes the same bytes again; a file that holds them already is left alone
        // rather than parsed and rewritten.
        if (fileHoldsValueTree (file, tree))
            return;

        // A file that does not parse, or has another root type, skips the test below and is
        // overwritten. Of the stamped ones, a root stamp equal to the current version is rewritten
        // when the content differs, while current + 1 is kept.
        const auto existing = readProjectFile (file);

        // A parsed file of the same type is replaced only when an earlier version generated it:
        // a user's own file under the template's name, or one from a newer program, is kept.
        if (existing.project.isValid() && existing.project.getType() == tree.getType())
            if (! hasProfessionalTemplateStamp (existing.project) ||
                stampOf (existing.project) > currentProfessionalTemplateVersion)
                return;
    }

    (void) writeValueTreeToFile (tree, file);
}

void removeStampedTemplateFile (const juce::File& file, bool alsoPreview)
{
    // Returning here also spares the preview, which may belong to a user's own template.
    if (! file.existsAsFile() || ! hasProfessionalTemplateStamp (readTreeFromFile (file)))
        return;

    file.deleteFile();

    if (alsoPreview)
        file.withFileExtension ("png").deleteFile();
}

void removeStampedGuiTemplate (const juce::String& name)
{
    const auto folder = getTemplatesFolder();
    const auto templateFile = folder.getChildFile (name + guiTemplateExtension);
    const auto preview = folder.getChildFile (name + ".png");

    // A stamped template goes together with its preview. An unstamped one still exists afterwards,
    // so the check below keeps its picture too.
    removeStampedTemplateFile (templateFile, true);

    // No preview may stay behind without its template.
    if (! templateFile.exists())
        preview.deleteFile();
}

void ensureProfessionalTemplates (const std::function<void (const juce::String&)>& writeTraceLine)
{
    generateProfessionalTemplateImages (writeTraceLine);

    const auto projects = resolveApplicationDataFolder().getChildFile ("ProjectTemplates");
    if (! projects.isDirectory())
        projects.createDirectory();

    const juce::String synthTitle{ "Kavrino Synth Showcase" };
    const auto synth = buildSynthShowcaseGui (synthTitle);
    const auto fx = buildFxShowcaseGui();
    const auto drums = buildDrumMachineLabGui();
    const auto pads = buildPadLabGui();

    // All four projects are complete in memory before the first is written. The pad template is
    // built as a drum machine, so it gets that type and preset.
    const struct
    {
        juce::String title;
        juce::ValueTree project;
    } templates[] = {
        { synthTitle, buildProfessionalTemplateProject (synthTitle, synth, ProfessionalTemplateKind::synth) },
        { "Kavrino FX Showcase",
          buildProfessionalTemplateProject ("Kavrino FX Showcase", fx, ProfessionalTemplateKind::fx) },
        { "Kavrino Drum Machine Lab",
          buildProfessionalTemplateProject ("Kavrino Drum Machine Lab", drums,
                                            ProfessionalTemplateKind::drumMachine) },
        { "Kavrino Pad Lab",
          buildProfessionalTemplateProject ("Kavrino Pad Lab", pads, ProfessionalTemplateKind::drumMachine) },
    };

    for (const auto& t : templates)
        writeProfessionalTemplateFile (projects.getChildFile (t.title + ".kvrno"), t.project, true);

    // No project named "Default" is written above, so only a stamped leftover goes; an unstamped
    // one stays.
    removeStampedTemplateFile (projects.getChildFile ("Default.kvrno"), true);

    for (const auto* title : retiredTitles)
    {
        // A retired title can have left files in three forms: a project, a GUI template beside it,
        // and a GUI template in the separate templates folder.
        const juce::String name (title);
        removeStampedTemplateFile (projects.getChildFile (name + ".kvrno"), true);
        deleteIfStamped (projects.getChildFile (name + guiTemplateExtension));
        removeStampedGuiTemplate (name);
    }

    for (const auto* name : currentNames)
        deleteIfStamped (projects.getChildFile (juce::String (name) + guiTemplateExtension));

    // Same names, other folder: the loop above cleaned the projects folder, this one cleans the
    // templates folder and removes previews left without a template.
    for (const auto* name : currentNames)
        removeStampedGuiTemplate (name);
}
