/*
 * Hooks the canvas, the home page and the right dock up to the rest of the program and carries out
 * the actions behind those hooks, such as loading pad samples, choosing presets, running the drum
 * transport and changing pages. The hooks are lambdas that hold this, so the object has to outlive
 * any call through them. They ask the context for the engine, designer or editors when they run,
 * so they find the objects that exist then, and a missing engine, designer or canvas ends the
 * action quietly. Control values are passed on to ControlValueRouter. Work that replaces the
 * instrument runs through runWithEngineHeld, after which the designer is given the new preset.
 */
#include "App/DesignerCallbackWiring.h"

#include "App/ConnectModeController.h"
#include "App/ControlValueRouter.h"
#include "App/HomePage.h"
#include "App/MainComponent.h"
#include "Common/Services/ProjectFiles.h"
#include "FXEditor/FXEditor.h"
#include "Mapping/MappingEditor.h"
#include "SynthEditor/RightDockPanel.h"
#include "SynthEditor/SynthEditor.h"

#include <Engine/DrumSequencerControl.h>
#include <Parameters/Identifiers.h>
#include <Parameters/LinkIDs.h>

#include <iostream>

DesignerCallbackWiring::DesignerCallbackWiring (ProgramContext contextToUse)
    : context (std::move (contextToUse))
{
}

DesignerCallbackWiring::~DesignerCallbackWiring() = default;

// Pads are counted from 0: pad 0 gives note 36 and pad 15 gives 51. Numbers outside are clamped,
// so pad 20 also gives 51.
int DesignerCallbackWiring::drumPadRootNote (int pad) noexcept { return 36 + juce::jlimit (0, 15, pad); }

//==============================================================================
void DesignerCallbackWiring::wireGUIViewCallbacks()
{
    auto* designer = context.guiDesigner();
    if (designer == nullptr)
        return;

    designer->setDrumControlCallback ([this] (const juce::String& linkID, float value)
                                      { handleDrumControl (linkID, value); });
    designer->setLaneValueCallback ([this] (const juce::String& linkID) { handleLaneValueWritten (linkID); });

    // Looked up after the two designer callbacks are set, so those stay in place even when there
    // is no canvas to wire.
    auto* canvas = designer->getGUIView();
    if (canvas == nullptr)
        return;

    // The sample preview's hook stays with the preview's own effects (set up with every rebind
    // of the engine), so that a preview never runs the engine's effects a second time.

    canvas->currentStepProvider = [this] { return readCurrentStep(); };
    // Makes sure the synth editor has a module for the announced target; without a synth editor
    // the announcement has no effect.
    canvas->onLinkTargetAnnounced = [this] (const juce::String& linkID)
    {
        if (auto* synth = context.synthEditor())
            synth->ensureModuleForLinkID (linkID);
    };
    canvas->onPatternGridCreated = [this] { handleSequencerCreated(); };
    canvas->onPatternGridEdited = [this] (int grid, int lane) { handlePatternLaneEdited (grid, lane); };
    canvas->onDrumTransport = [this] (bool play) { handleDrumTransportToggled (play); };
    canvas->onDrumPadSampleRequested = [this] (int pad) { requestDrumPadSample (pad); };
    canvas->onPatternGridFileDropped = [this] (int compIndex, int lane, const juce::File& file)
    { handleLaneFileDropped (compIndex, lane, file); };
    canvas->onFXPresetFileChosen = [this] (const juce::File& file) { loadFXPresetFile (file); };
    canvas->onPresetSelected = [this] (int index) { selectPresetByIndex (index); };
    // A function and not a pointer, so the canvas gets null while there is no engine and the right
    // processor once there is one.
    canvas->effectsSource = [this]() -> EffectsProcessor*
    {
        auto* engine = context.engine();
        return engine != nullptr ? &engine->getEffectsProcessor() : nullptr;
    };
    // Has to be asked for at each use: loading or selecting an instrument makes the preset objects
    // anew, and a pointer kept from before would be stale.
    canvas->selectedPresetProvider = [this]() -> PresetParameters*
    {
        auto* engine = context.engine();
        return engine != nullptr ? engine->getSamplerProcessor().getSelectedPreset() : nullptr;
    };
    canvas->onEngineModeRequested = [this] (int mode) { context.setEngineMode (mode); };
    // Displays made before the canvas was wired get the engine now.
    canvas->getDesigns().attachEngineToVisualEQs();
    canvas->onPresetFileChosen = [this] (const juce::File& file) { loadInstrumentFile (file); };

    // This hook and the next two differ only in the route they take. Without a router the move is
    // dropped.
    canvas->onParameterToggled = [this] (const juce::String& linkID, float value)
    {
        if (auto* router = context.valueRouter())
            router->routeToggle (linkID, value);
    };
    canvas->onKnobValueChanged = [this] (const juce::String& linkID, float value)
    {
        if (auto* router = context.valueRouter())
            router->routeKnob (linkID, value);
    };
    canvas->onFaderValueChanged = [this] (const juce::String& linkID, float value)
    {
        if (auto* router = context.valueRouter())
            router->routeFader (linkID, value);
    };
    canvas->meterLevelProvider = [this] (const juce::String& linkID) { return readMeterLevel (linkID); };
    // The caller's fallback comes back when there is no router, as it does from the router when no
    // value is stored.
    canvas->linkValueReader = [this] (const juce::String& linkID, float fallback)
    {
        if (auto* router = context.valueRouter())
            return router->readSequencerLinkValue (linkID, fallback);

        return fallback;
    };
    // The controller is used without a null test, so it has to exist before a component can be
    // selected.
    canvas->onComponentSelected = [this] (const juce::String& linkID, int compIndex)
    { context.connectModeController()->onComponentSelected (linkID, compIndex); };

    std::cout << "[CONNECT] wireGUIViewCallbacks: all callbacks attached to GUIView" << std::endl;
}

void DesignerCallbackWiring::wireHomePageCallbacks()
{
    auto* home = context.homePage();
    if (home == nullptr)
        return;

    home->onNewProject = [this] { context.createNewProject(); };
    home->onOpenProject = [this] { context.loadProject(); };
    // As every other open, after the save question.
    home->getLandingContent().onOpenRecentProject = [this] (const juce::String& fullPath)
    { context.runAfterSaveQuestion ([this, fullPath] { context.loadProjectFromFile (fullPath); }); };
    // Shows the address in a message, so the user can still copy or type it when no browser
    // opened.
    home->getLandingContent().onAddressNotOpened = [this] (const juce::String& url)
    {
        context.dialogs().showMessage (juce::MessageBoxIconType::InfoIcon, "Kellsmarket",
                                       "The page could not be opened in a browser. Its address is:\n" + url);
    };
}

void DesignerCallbackWiring::wireRightDockPanelCallbacks()
{
    auto* dock = context.rightDockPanel();
    if (dock == nullptr)
        return;

    if (auto* mapping = context.mappingEditor())
    {
        // A property picked in the mapping editor is passed on as a click in the dock, so both
        // take the same way to the pending control.
        mapping->onPropertyPicked = [this] (const juce::Identifier& property)
        {
            // The dock's hook is only assigned further down, but it is looked up at the time of
            // the click, so the order of the two does not matter.
            if (auto* d = context.rightDockPanel(); d != nullptr && d->onParameterClicked != nullptr)
                d->onParameterClicked (property.toString());
        };
    }

    // Passes the bare parameter id. The layer browsers below also give a layer and a module, which
    // is why they call a different method of the controller.
    dock->onParameterClicked = [this] (const juce::String& parameterID)
    { context.connectModeController()->connectParameterToPendingControl (parameterID); };

    dock->getFXEditorPanel().setDialogs (context.dialogs());
    dock->getFXEditorPanel().onSendToPlayground =
        [this] (const juce::ValueTree& chain, const juce::String& name, bool flag)
    {
        // Calling an empty std::function would throw, so a program without this hook ignores the
        // request.
        if (context.sendFXChainToPlayground != nullptr)
            context.sendFXChainToPlayground (chain, name, flag);
    };

    if (auto* synth = context.synthEditor())
    {
        // Both layer browsers get the same handler, so a parameter can be picked in either one
        // with the same result.
        for (auto* browser : { &synth->getLayerBrowser(), &synth->getDockLayerBrowser() })
            browser->setOnParameterSelected (
                [this] (const juce::String& parameterID, const juce::String& layer,
                        const juce::String& moduleID) {
                    context.connectModeController()->addModuleConnectionForPendingControl (parameterID, layer,
                                                                                           moduleID);
                });
    }

    dock->onConnectModeChanged = [this] (bool armed, RightDockPanel::ConnectMode target)
    { context.connectModeController()->handleConnectModeChanged (armed, target); };
    dock->onShowEditorPage = [this] (int type) { showEditorPageFromDock (type); };
    dock->onTabChanged = [this] (int tabIndex)
    { context.connectModeController()->handleDockTabChanged (tabIndex); };
}

//==============================================================================
void DesignerCallbackWiring::requestDrumPadSample (int pad)
{
    // Opens a file chooser and returns; loading follows in the callback once a file is chosen.
    AppDialogs::FileRequest request;
    // Pads count from 0 in the code and from 1 in the title: pad 0 is shown as drum pad 1.
    request.title = "Load sample for drum pad " + juce::String (pad + 1);
    request.patterns = "*.wav;*.aif;*.aiff;*.flac;*.mp3;*.ogg";

    // Worked out now and copied into the callback, which may run long after this method has
    // returned.
    const int rootNote = drumPadRootNote (pad);
    // Turns null by itself when the program component is deleted while the chooser is open.
    juce::Component::SafePointer<juce::Component> safeProgram (&context.component());

    // A request still open is replaced by the dialogs, as the chooser it showed is.
    context.dialogs().chooseFile (request,
                                  [this, safeProgram, rootNote] (const juce::File& file)
                                  {
                                      // The component is tested first, before anything of this
                                      // object is used. A cancelled choice gives no existing file
                                      // and ends here too.
                                      if (safeProgram != nullptr && file.existsAsFile())
                                          loadDrumPadSampleFile (file, rootNote);
                                  });
}

// Imports the file through the mapping editor, then gives the new sample the pad's note as root
// and as its only key, and reloads the sampler. The root note has to be passed in, as the pad
// number is not known here.
void DesignerCallbackWiring::loadDrumPadSampleFile (const juce::File& file, int rootNote)
{
    auto* engine = context.engine();
    auto* mapping = context.mappingEditor();

    if (! file.existsAsFile() || mapping == nullptr || engine == nullptr)
        return;

    auto& sampler = engine->getSamplerProcessor();
    auto* preset = sampler.getInstrumentParameters().getSelectedPreset();
    // Without a selected preset there is nowhere to put the sample, so only a reload is done and
    // the file is not imported.
    if (preset == nullptr)
    {
        sampler.reloadSamples();
        return;
    }

    // The code below works on layer 0, so an empty preset gets a first layer before the import.
    if (preset->getNumLayers() == 0)
        preset->addLayer();

    auto* layer = preset->getLayer (0);
    // Remembered so that the callback can tell whether the import really added a sample.
    const int samplesBefore = layer != nullptr ? layer->getNumSamples() : 0;

    // The import may end on a later turn of the message loop (a slow file): everything is
    // looked up again then.
    mapping->importFiles ({ file },
                          [this, samplesBefore, rootNote]
                          {
                              auto* engineNow = context.engine();
                              if (engineNow == nullptr)
                                  return;

                              auto& samplerNow = engineNow->getSamplerProcessor();
                              auto* presetNow = samplerNow.getInstrumentParameters().getSelectedPreset();
                              auto* layerNow = presetNow != nullptr ? presetNow->getLayer (0) : nullptr;

                              // If the count has not grown, the last sample is an older one, and
                              // changing it would take it away from its own key.
                              if (layerNow != nullptr && layerNow->getNumSamples() > samplesBefore)
                              {
                                  // The newest sample is expected at the end: with 4 samples
                                  // before and 5 now, index 4 is taken.
                                  if (auto* sample = layerNow->getSample (layerNow->getNumSamples() - 1))
                                  {
                                      // Notes from drumPadRootNote already lie in 36..51; the
                                      // clamp keeps any other value within the MIDI range.
                                      const int note = juce::jlimit (0, 127, rootNote);
                                      sample->setRootNote (note);
                                      // The import mapped the sample to its own key only; the pad plays the
                                      // new one.
                                      sample->setKeyRange ({ note, note });
                                  }
                              }

                              // Last, so that the reload sees the new root note and key range. It
                              // also runs when no sample was added.
                              samplerNow.reloadSamples();
                          });
}

void DesignerCallbackWiring::handleLaneFileDropped (int compIndex, int lane, const juce::File& file)
{
    auto* designer = context.guiDesigner();
    if (context.engine() == nullptr || designer == nullptr || ! file.existsAsFile())
        return;

    auto* canvas = designer->getGUIView();
    if (canvas == nullptr)
        return;

    const auto node = ControlValueRouter::findComponentStateByIndex (canvas->getGuiNode(), compIndex);
    if (! node.isValid())
        return;

    // Each lane keeps its link under its own property name, for lane 2 "lane2_linkID". A lane
    // without one reads as empty text and keeps its own number as the pad.
    const auto laneLink = node.getProperty ("lane" + juce::String (lane) + "_linkID").toString();
    int pad = lane;

    // The link decides over the lane's position: "drum:5" on lane 2 loads the file for pad 5,
    // which is note 41. A "drum:" without a number gives pad 0.
    if (laneLink.startsWithIgnoreCase ("drum:"))
        pad = laneLink.substring (5).getIntValue();

    loadDrumPadSampleFile (file, drumPadRootNote (pad));
}

// Switches on the synth and the arpeggiator in the selected preset and has the engine choose its
// mode again. Without a preset, the module and the mode are still seen to.
void DesignerCallbackWiring::handleSequencerCreated()
{
    auto* engine = context.engine();
    if (engine == nullptr)
        return;

    if (auto* preset = engine->getSamplerProcessor().getSelectedPreset())
    {
        // A ValueTree is a handle to shared data, so setting properties on this copy changes the
        // preset's own state.
        auto tree = preset->getState();
        tree.setProperty (IDs::synthEnabled, true, nullptr);
        tree.setProperty (IDs::arpEnabled, true, nullptr);
        preset->setArpEnabled (true);
    }

    if (auto* synth = context.synthEditor())
        synth->ensureModuleForLinkID ("arpPitch");

    // Comes last, so that a mode derived from the preset finds both switches already on.
    engine->updateEngineMode();
}

void DesignerCallbackWiring::handlePatternLaneEdited (int gridCompIndex, int lane)
{
    auto* engine = context.engine();
    auto* designer = context.guiDesigner();
    if (engine == nullptr || designer == nullptr || designer->getGUIView() == nullptr)
        return;

    auto* preset = engine->getSamplerProcessor().getSelectedPreset();
    if (preset == nullptr)
        return;

    const auto node =
        ControlValueRouter::findComponentStateByIndex (designer->getGUIView()->getGuiNode(), gridCompIndex);

    // The search by index can also return a step sequencer, which has no pattern lanes to push, so
    // the type is tested as well.
    if (node.isValid() && node.hasType (IDs::PatternGrid))
    {
        // Only the edited lane is pushed; the targets of the other lanes keep their values.
        pushPatternLaneToTarget (node, lane, preset->getState());
        context.markProjectModified();
    }
}

// Play prepares the preset and the engine mode, starts the drum sequencer and only then raises the
// note and transport flags. Stop takes the sequencer and the flags back but leaves synthEnabled
// and arpEnabled on in the preset.
void DesignerCallbackWiring::handleDrumTransportToggled (bool play)
{
    auto* engine = context.engine();
    if (engine == nullptr)
        return;

    if (play)
    {
        if (auto* preset = engine->getSamplerProcessor().getSelectedPreset())
        {
            auto tree = preset->getState();
            tree.setProperty (IDs::synthEnabled, true, nullptr);
            tree.setProperty (IDs::arpEnabled, true, nullptr);
            preset->setArpEnabled (true);
        }

        // Before the sequencer starts, so that its first step already meets the right engine mode.
        engine->updateEngineMode();
        handleDrumSequencerControl (engine->getDrumSequencer(), "drumTransportPlay", 1.0f);
        // Both flags are set after the mode and the sequencer, so whatever reads them finds those
        // two ready.
        engine->noteOnRequest.exchange (1);
        engine->transportPlaying.exchange (1);
    }
    else
    {
        handleDrumSequencerControl (engine->getDrumSequencer(), "drumTransportStop", 1.0f);
        engine->noteOffRequest.exchange (1);
        engine->transportPlaying.exchange (0);
    }
}

void DesignerCallbackWiring::handleDrumControl (const juce::String& linkID, float value)
{
    if (auto* engine = context.engine())
        handleDrumSequencerControl (engine->getDrumSequencer(), linkID, value);
}

// Prefixes compared with their case, as the lane routes write them.
void DesignerCallbackWiring::handleLaneValueWritten (const juce::String& linkID)
{
    auto* designer = context.guiDesigner();
    auto* canvas = designer != nullptr ? designer->getGUIView() : nullptr;
    if (canvas == nullptr)
        return;

    // Redraws the one sequencer or grid that the id names; ids with another prefix have no lane
    // design and are ignored.
    if (linkID.startsWith ("seqLane:"))
        canvas->refreshStepSequencerDesign (parseSeqLaneLinkID (linkID).sequencer);
    else if (linkID.startsWith ("patternLane:"))
        canvas->refreshPatternGridDesign (parsePatternLaneLinkID (linkID).grid);
}

void DesignerCallbackWiring::loadFXPresetFile (const juce::File& file)
{
    if (auto* engine = context.engine())
        engine->getEffectsProcessor().loadFXPresetIntoSelectedPreset (file);
}

void DesignerCallbackWiring::loadInstrumentFile (const juce::File& file)
{
    auto* engine = context.engine();
    if (engine == nullptr || ! file.existsAsFile())
        return;

    // An unreadable file and one without an instrument end alike: a child asked of an invalid tree
    // is invalid too. Nothing has been changed by then, so the present instrument stays loaded.
    const auto instrument = readProjectStateFromFile (file).getChildWithName (IDs::INSTRUMENT);
    if (! instrument.isValid())
        return;

    // The sampler and the effects are bound to the same tree within one held section, so no block
    // runs with one on the new instrument and the other on the old. The lambda's copy of the tree
    // keeps its data alive.
    context.runWithEngineHeld (
        [this, engine, instrument]
        {
            engine->getSamplerProcessor().loadPreset (instrument);
            engine->getEffectsProcessor().setInstrumentState (instrument);
            context.setUpPreviewEffects();
        });

    // Reads the preset only after the held section, and so relies on runWithEngineHeld having done
    // the work before it returns.
    if (auto* designer = context.guiDesigner())
        designer->setPresetParameters (engine->getSamplerProcessor().getSelectedPreset());
}

//==============================================================================
void DesignerCallbackWiring::selectPresetByIndex (int index)
{
    auto* engine = context.engine();
    if (engine == nullptr)
        return;

    auto& instrument = engine->getSamplerProcessor().getInstrumentParameters();
    // With 4 presets the indices 0 to 3 pass. Others, including -1 for no choice, leave the
    // selection as it is.
    if (index < 0 || index >= instrument.getNumPresets())
        return;

    // Set before the tree is fetched and loaded, so that the reload starts from the new selection.
    instrument.setSelectedPresetIndex (index);

    const auto instrumentTree = instrument.getState();
    context.runWithEngineHeld (
        [this, engine, instrumentTree]
        {
            // The instrument's own tree is loaded back into the sampler, which builds the preset
            // objects for the new selection. The effects follow with the same tree.
            engine->getSamplerProcessor().loadPreset (instrumentTree);
            engine->getEffectsProcessor().setInstrumentState (instrumentTree);
            context.setUpPreviewEffects();
        });

    // After the rebind, which makes the preset objects anew: the designer keeps no stale one.
    if (auto* designer = context.guiDesigner())
        designer->setPresetParameters (instrument.getSelectedPreset());
}

void DesignerCallbackWiring::showEditorPageFromDock (int type)
{
    auto* designer = context.guiDesigner();
    if (designer == nullptr)
        return;

    // Stays -1 for an unknown type, which then changes neither the page nor the navigation button.
    int page = -1;
    switch (type)
    {
        // Types 0 and 1 share the designer page.
        case 0:
        case 1:
            page = MainComponent::guiDesignerPage;
            break;
        case 2:
            page = MainComponent::sampleEditorPage;
            break;
        case 3:
            page = MainComponent::fxEditorPage;
            break;
        case 4:
            page = MainComponent::synthEditorPage;
            break;
        case 5:
            page = MainComponent::playgroundPage;
            break;
        default:
            break;
    }

    if (page >= 0)
        context.setPage (page);

    auto& inspector = designer->getPropertyInspector();
    // Type 5 shows property panel 2 of the inspector; any other type, also an unknown one, shows
    // panel 1.
    if (type == 5)
    {
        inspector.showPropertyPanel (2);
        // Raised after the panel is chosen, so the rebuild applies to the panel now showing.
        inspector.rebuildRequested.exchange (true);
    }
    else
    {
        inspector.showPropertyPanel (1);
    }

    // The page's own button; the Playground's for type 5, so that the bar shows the page shown.
    if (page >= 0 && selectNavigationButton != nullptr)
        selectNavigationButton (page);
}

void DesignerCallbackWiring::handleNavigationOutlinesToggle (bool on)
{
    if (auto* designer = context.guiDesigner())
        if (auto* canvas = designer->getGUIView())
            canvas->setShowConnectedOutlines (on);
}

// Does one of two things, depending on the page. On the sample editor page it readies the sampler
// and sets the engine mode; on other pages it passes the state to the designer's own preview and
// test buttons.
void DesignerCallbackWiring::handleNavigationTestToggle (bool on)
{
    if (context.currentPage() != MainComponent::sampleEditorPage)
    {
        if (auto* designer = context.guiDesigner())
        {
            // With a notification, so that the button's listeners act as on a click. JUCE sends it
            // only when the state really changes.
            designer->getPreviewButton().setToggleState (on, juce::sendNotification);
            designer->getTestModeButton().setToggleState (on, juce::sendNotification);
        }
        return;
    }

    auto* engine = context.engine();
    if (engine == nullptr)
        return;

    // A reload already under way is not doubled. The choice of mode further down still runs then,
    // as it does when the toggle goes off.
    if (on && ! context.isSamplerReloadInProgress())
    {
        context.runWithEngineHeld (
            [this, engine]
            {
                auto& sampler = engine->getSamplerProcessor();
                // Has to precede reloadSamples, which is the step that looks for the files.
                sampler.setResolveMissingSamples (context.isProjectJustLoaded());
                sampler.reloadSamples();
                // The voices are brought up to date after the samples, so that they are set up for
                // what has just been loaded.
                sampler.updateNumVoices();
                sampler.updateVoices();

                if (sampler.getSelectedPreset() != nullptr)
                    engine->updateEngineMode();
                else
                    context.setEngineMode (toInt (EngineMode::sampler));
            });
    }

    // Fetched after the held section, because the reload may have changed what is selected.
    auto* preset = engine->getSamplerProcessor().getSelectedPreset();
    // A missing property counts as off. This decision comes after the one in the held section and
    // so overrides it.
    if (preset != nullptr && (bool) preset->getState().getProperty (IDs::toggleHybridMode, false))
    {
        context.setEngineMode (toInt (EngineMode::hybrid));
        engine->setEngineMode (true, 0.5f, 0.5f);
    }
    else
    {
        context.setEngineMode (toInt (EngineMode::sampler));
    }
}

//==============================================================================
float DesignerCallbackWiring::readMeterLevel (const juce::String& linkID) const
{
    // Gives -60 while there is no engine, so the meter still has a value to show.
    auto* engine = context.engine();
    if (engine == nullptr)
        return -60.0f;

    // Only the exact id "R Out" reads the right channel; any other id, even an unknown one, reads
    // the left.
    return linkID == "R Out" ? engine->rightLevel.load() : engine->leftLevel.load();
}

// The step to highlight, or -1 when nothing runs or there is no engine.
int DesignerCallbackWiring::readCurrentStep() const
{
    auto* engine = context.engine();
    if (engine == nullptr)
        return -1;

    auto& drums = engine->getDrumSequencer();
    // Either sign of playing is enough: the sequencer's own state, or the transport flag that
    // handleDrumTransportToggled sets.
    if (drums.isRunning() || engine->transportPlaying.load() != 0)
        return drums.getCurrentStep();

    return -1;
}
