/*
 * Turns the open project into one based on a template, from a file or by the name of an FX
 * template. Both routes rewrite the tree behind context.state() in place and clear the undo
 * history. The file route lets the template's name choose presets and engine mode and reloads the
 * sampler, or leaves that to the timer when there is no engine. The FX route uses the console
 * presets and Effects mode, hands the new presets to a held engine, and builds its layout in a
 * delayed call. Callbacks that can arrive late hold a weak reference to the loader.
 */
#include "App/ProjectTemplateLoader.h"

#include "App/ApplicationDataFolder.h"
#include "Assets/FXTemplateLayouts.h"
#include "Assets/FactoryPresetSets.h"
#include "Assets/ProfessionalProjectTemplates.h"
#include "Assets/TemplateGranularVisuals.h"
#include "Common/Services/AppDialogs.h"
#include "Common/Services/ProjectFiles.h"
#include "Designer/GUIDesigner.h"

#include <Engine/AudioModuleManager.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/FontLibrary.h>
#include <Parameters/Identifiers.h>
#include <Parameters/InstrumentParameters.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/KavrinoAppParameters.h>

namespace
{
void addTemplateFactorySet (ProjectTemplateLoader::Kind::FactorySet set, juce::ValueTree project)
{
    using Set = ProjectTemplateLoader::Kind::FactorySet;

    switch (set)
    {
        case Set::granularTexture:
            addGranularTextureFXPresets (project);
            break;
        case Set::guitarTexture:
            addGuitarTextureFXPresets (project);
            break;
        case Set::eqMastering:
            addEQMasteringFXPresets (project);
            break;
        case Set::cleanConsole:
            addCleanConsoleFXPresets (project);
            break;
        case Set::auroraSynth:
            addAuroraSynthPresets (project);
            break;
        case Set::none:
            break;
    }
}

/** FX template layouts go onto the GUI designer through its template builders. */
class DesignerFXTemplateTarget final : public FXTemplateLayoutTarget
{
public:
    explicit DesignerFXTemplateTarget (GUIDesigner& designerToUse)
        : designer (designerToUse)
    {
    }

    void addLabel (int x, int y, const juce::String& text) override { designer.addLabel (x, y, text); }

    void addKnob (int x, int y, const juce::String& linkID, const juce::String& caption) override
    {
        designer.addKnob (x, y, linkID, caption);
    }

    void addFader (int x, int y, const juce::String& linkID, const juce::String& caption) override
    {
        designer.addFader (x, y, linkID, caption);
    }

    void addButton (int x, int y, const juce::String& linkID, const juce::String& caption) override
    {
        designer.addButton (x, y, linkID, caption);
    }

private:
    // Not owned: the target is a local of one layout build and must not be kept beyond it, since
    // the designer can be replaced afterwards.
    GUIDesigner& designer;
};
} // namespace

//==============================================================================
ProjectTemplateLoader::Kind ProjectTemplateLoader::kindOfTemplateName (const juce::String& templateName)
{
    // Matches anywhere in the name, inside longer words too.
    const auto has = [&templateName] (const char* text) { return templateName.containsIgnoreCase (text); };

    Kind kind;
    // Assumed true here and taken back only by the final else, so a new branch needs to set just
    // its preset set.
    kind.rowApplies = true;

    // The order decides names that match twice: "Guitar Texture FX" takes the guitar set because
    // that test precedes "FX". The engine mode is chosen separately below, so the same name gets
    // mode 3, while plain "Guitar Texture" gets 0 and "Aurora Synth" keeps -1.
    if (has ("Granular"))
    {
        kind.factorySet = Kind::FactorySet::granularTexture;
        kind.allowTemplateGranularVisuals = true;
    }
    else if (has ("Guitar Texture"))
        kind.factorySet = Kind::FactorySet::guitarTexture;
    else if (has ("EQ"))
        kind.factorySet = Kind::FactorySet::eqMastering;
    else if (has ("FX"))
        kind.factorySet = Kind::FactorySet::cleanConsole;
    else if (has ("Synth") || has ("Walkthrough"))
        kind.factorySet = Kind::FactorySet::auroraSynth;
    else
        kind.rowApplies = false;

    // Apart from the table: an effect name wins over the row that applied.
    if (has ("EQ") || has ("FX"))
        kind.engineMode = 3;
    else if (has ("Guitar Texture"))
        kind.engineMode = 0;

    return kind;
}

//==============================================================================
ProjectTemplateLoader::ProjectTemplateLoader (ProgramContext contextToUse,
                                              std::function<void()> markProjectJustLoadedToUse)
    : context (std::move (contextToUse))
    , markProjectJustLoaded (std::move (markProjectJustLoadedToUse))
{
    // Captures the bare this pointer, which is sound only while the function stays inside this
    // non-copyable object. A copy kept elsewhere must not outlive the loader.
    buildFXTemplateLayout = [this] (const juce::String& templateName)
    {
        // Fetched on each call because a sampler reload replaces the pages. Without a designer
        // nothing is built and the project is not marked as modified.
        auto* designer = context.guiDesigner();

        if (designer == nullptr)
            return;

        DesignerFXTemplateTarget target (*designer);
        createFXTemplateLayout (context.state(), templateName, target);
        context.markProjectModified();
    };
}

void ProjectTemplateLoader::forgetUndoHistory()
{
    // The steps recorded before would replay by child position onto nodes that are gone.
    if (auto* undo = KUndoManager::getInstance())
        undo->clearUndoHistory();
}

//==============================================================================
void ProjectTemplateLoader::newProjectFromTemplate()
{
    // Created up front so that the chooser has a folder to start in even when no template was ever
    // stored.
    auto folder = getApplicationDataFolder().getChildFile ("ProjectTemplates");
    folder.createDirectory();

    AppDialogs::FileRequest request;
    request.title = "Choose a Kavrino project template to start from...";
    request.startFile = folder;
    request.patterns = "*.kvrno";

    juce::WeakReference<ProjectTemplateLoader> weakThis (this);

    // The answer comes through a callback, by which time the loader may be gone; an empty File
    // counts as no choice.
    context.dialogs().chooseFile (request,
                                  [weakThis] (const juce::File& file)
                                  {
                                      if (weakThis != nullptr && file != juce::File())
                                          weakThis->createProjectFromTemplateFile (file);
                                  });
}

bool ProjectTemplateLoader::createProjectFromTemplateFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    ensureProfessionalTemplates();

    const auto loaded = readProjectTemplateFile (file);

    // The last exit that leaves the project alone. Past this point the open tree is overwritten
    // and the call ends in true.
    if (! loaded.isValid())
        return false;

    auto& state = context.state();
    juce::String templateName;

    if (loaded.hasType (IDs::KAVRINO_STATE))
    {
        // Copies into the existing root instead of assigning a new tree, so other holders and
        // listeners of the root stay attached. Its children are replaced, however, so INSTRUMENT
        // and GUI must be looked up again afterwards.
        state.copyPropertiesAndChildrenFrom (loaded, nullptr);
        templateName = state.getChildWithName (IDs::INSTRUMENT)[IDs::instrumentName].toString();
        FontLibrary::loadImportedFont (state.getChildWithName (IDs::GUI));
    }
    else
    {
        // A layout file holds no instrument, so a blank project supplies the rest of the tree. The
        // layout fills the blank's GUI node, or is appended as a copy when the blank has none.
        auto blank = createBlankProjectRoot();

        if (auto gui = blank.getChildWithName (IDs::GUI); gui.isValid())
            gui.copyPropertiesAndChildrenFrom (loaded, nullptr);
        else
            blank.appendChild (loaded.createCopy(), nullptr);

        state.copyPropertiesAndChildrenFrom (blank, nullptr);
        templateName = loaded[IDs::name].toString();
    }

    forgetUndoHistory();

    // The name steers the preset choice as well as the title: an unnamed template in "Granular
    // Pad.kvrno" becomes "Granular Pad" and so receives the granular set.
    if (templateName.isEmpty())
        templateName = file.getFileNameWithoutExtension();

    const auto kind = kindOfTemplateName (templateName);

    if (kind.rowApplies)
    {
        state.setProperty (IDs::allowTemplateGranularVisuals, kind.allowTemplateGranularVisuals, nullptr);
        state.getChildWithName (IDs::GUI).setProperty (IDs::allowTemplateGranularVisuals,
                                                       kind.allowTemplateGranularVisuals, nullptr);
        addTemplateFactorySet (kind.factorySet, state);
    }

    // What the engine would add to an older file is there before the engine reads the tree.
    addMissingInstrumentProperties (state.getChildWithName (IDs::INSTRUMENT));

    // Runs for unmatched names too; their factory set is none, so they pass false.
    markTemplateGranularVisuals (state, kind.factorySet == Kind::FactorySet::granularTexture);
    updateGranularVisualNodesInProject (state);

    // Like New: the template as it comes is no unsaved work.
    context.appParameters().resetForNewProject (templateName);
    // Has to precede the reload below, which is the one meant to see the flag.
    if (markProjectJustLoaded != nullptr)
        markProjectJustLoaded();

    if (context.engine() != nullptr)
    {
        // Cleared because the reload happens right here; a raised flag would make the timer reload
        // once more. The mode follows the reload, and -1 skips the switch.
        context.setLoadProjectFlag (false);
        context.reloadSampler();

        if (kind.engineMode >= 0)
            context.setEngineMode (kind.engineMode);
    }
    else
    {
        context.setLoadProjectFlag (true);
    }

    return true;
}

//==============================================================================
void ProjectTemplateLoader::loadFXTemplate (const juce::String& templateName)
{
    juce::WeakReference<ProjectTemplateLoader> weakThis (this);

    // The action may run after this call has returned, so it owns a copy of the name and checks
    // that the loader still exists.
    context.runAfterSaveQuestion (
        [weakThis, templateName]
        {
            if (weakThis != nullptr)
                weakThis->applyFXTemplate (templateName);
        });
}

void ProjectTemplateLoader::applyFXTemplate (const juce::String& templateName)
{
    auto& state = context.state();
    state.setProperty (IDs::projectName, templateName + " FX", nullptr);

    auto* engine = context.engine();

    // The presets the engine plays are replaced: no device block may be inside it meanwhile.
    const auto replacePresets = [&state, engine]
    {
        // The tree is changed first, since both processors then read the INSTRUMENT node from it.
        // They are given the same node, which keeps sampler and effects on one set of presets.
        addCleanConsoleFXPresets (state);
        updateGranularVisualNodesInProject (state);

        if (engine != nullptr)
        {
            const auto instrument = state.getChildWithName (IDs::INSTRUMENT);
            engine->getSamplerProcessor().loadPreset (instrument);
            engine->getEffectsProcessor().setInstrumentState (instrument);
        }
    };

    if (engine != nullptr)
        context.runWithEngineHeld (replacePresets);
    else
        replacePresets();

    forgetUndoHistory();

    // Read after loadPreset, so the designer receives the parameters of the preset selected now
    // instead of those of a replaced one.
    if (engine != nullptr)
        if (auto* designer = context.guiDesigner())
            designer->setPresetParameters (
                engine->getSamplerProcessor().getInstrumentParameters().getSelectedPreset());

    context.markProjectModified();
    context.setPage (3);

    // After the page: the FX editor's live canvas takes the mode its preset plays in (Sampler
    // for these presets), and the effect must run in Effects mode.
    if (engine != nullptr)
        context.setEngineMode (3);

    juce::WeakReference<ProjectTemplateLoader> weakThis (this);
    // The builder is looked up when the delay ends, so one assigned in the meantime is used. The
    // null test matters because calling an empty std::function throws.
    juce::Timer::callAfterDelay (100,
                                 [weakThis, templateName]
                                 {
                                     if (weakThis != nullptr && weakThis->buildFXTemplateLayout != nullptr)
                                         weakThis->buildFXTemplateLayout (templateName);
                                 });
}
