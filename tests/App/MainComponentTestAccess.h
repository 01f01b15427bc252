/*
 * Lets tests reach the main component's private members through static functions that take the
 * component as an argument. The getters return references or plain pointers to the live members,
 * so a test can change state as well as read it, while ownership stays with the component. What
 * belongs to the audio host is fetched through AudioHostTestAccess. Nothing returned here may be
 * used after the component is gone.
 */
#pragma once

#include "App/MainCommands.h"
#include "App/MainComponent.h"
#include "AudioHostTestAccess.h"

/** What the tests read and set of the main component's private state. */
class MainComponentTestAccess
{
public:
    static bool& projectJustLoaded (MainComponent& mc) { return mc.projectJustLoaded; }
    static std::atomic<bool>& loadProjectFlag (MainComponent& mc) { return mc.loadProjectFlag; }
    static std::atomic<bool>& fxLoopPreviewActive (MainComponent& mc) { return mc.fxLoopPreviewActive; }
    static juce::Label& pageTitle (MainComponent& mc) { return mc.pageTitle; }
    /* A plain pointer taken from the owning member; it is null while that member is empty, so a
       test should check it before use. */
    static HomePage* homePage (MainComponent& mc) { return mc.homePage.get(); }
    static juce::TextButton& showPropertiesButton (MainComponent& mc) { return mc.showPropertiesButton; }
    static juce::TextButton& showAssetBrowserButton (MainComponent& mc) { return mc.showAssetBrowserButton; }
    static MainComponent::LeftPanelResizeBar* leftResizeBar (MainComponent& mc)
    {
        return mc.leftResizeBar.get();
    }
    static int& leftPanelWidth (MainComponent& mc) { return mc.leftPanelWidth; }
    static bool& assetBrowserCollapsed (MainComponent& mc) { return mc.assetBrowserCollapsed; }
    static bool& rightPanelCollapsed (MainComponent& mc) { return mc.rightPanelCollapsed; }
    /* Dereferences the host without a check, as the host-backed getters below do, so these may be
       called only while the component has one. */
    static AudioHost& audioHost (MainComponent& mc) { return *mc.audioHost; }
    static juce::MidiMessageCollector& midiCollector (MainComponent& mc)
    {
        return AudioHostTestAccess::midiCollector (*mc.audioHost);
    }
    static juce::MidiBuffer& blockMidi (MainComponent& mc)
    {
        return AudioHostTestAccess::blockMidi (*mc.audioHost);
    }
    static EffectsProcessor* previewEffects (MainComponent& mc)
    {
        return AudioHostTestAccess::previewEffects (*mc.audioHost);
    }
    /* The flag lives in the audio host under the name held; writing to it changes the host's own
       state. */
    static std::atomic<bool>& samplerReloadInProgress (MainComponent& mc)
    {
        return AudioHostTestAccess::held (*mc.audioHost);
    }
    static std::atomic<int>& engineBlocksInFlight (MainComponent& mc)
    {
        return AudioHostTestAccess::engineBlocksInFlight (*mc.audioHost);
    }
    static void setUpPreviewEffects (MainComponent& mc) { mc.setUpPreviewEffects(); }
    static juce::Component& expansionsPage (MainComponent& mc) { return mc.expansionsPage; }
    static std::atomic<int>& pageForAudio (MainComponent& mc) { return mc.pageForAudio; }
    static juce::Colour& backgroundColour (MainComponent& mc) { return mc.backgroundColour; }
    static AppNavigation* navigation (MainComponent& mc) { return mc.navigation.get(); }
    static AppTopBar* topBar (MainComponent& mc) { return mc.topBar.get(); }
    static MainCommands& commands (MainComponent& mc) { return *mc.commands; }
    static ProjectTemplateLoader& templateLoader (MainComponent& mc) { return *mc.templateLoader; }
    static AppUpdateController* updateController (MainComponent& mc) { return mc.updateController.get(); }
    /** Takes the pages down as the destructor does, so that the program runs without a designer. */
    static void dropPages (MainComponent& mc)
    {
        /* Keep the order in step with the destructor: the dock panel goes first and the designer
           last. Pointers to these pages taken earlier must not be used afterwards. */
        mc.rightDockPanel = nullptr;
        mc.synthEditor = nullptr;
        mc.fxEditor = nullptr;
        mc.mappingEditor = nullptr;
        mc.guiDesigner = nullptr;
    }
};
