#pragma once

#include "Common/Services/AppDialogs.h"
#include "Playground/PlaygroundEngine.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

class OneShotMaker;
class OneShotMakerPanel;

/**
    The Playground page: scans and loads VST3 plug-ins into the shell's engine, embeds the hosted
    instance's editor, plays it from the keyboard, feeds a test sample through it and, in its
    second mode, shows the One Shot Maker. Every outcome goes to the status line; nothing opens a
    message box. Message thread only, except the scan worker.
*/
class Playground : public juce::Component
{
public:
    /** One rendered one-shot; a plain record, copied by value. */
    struct OneShotCapture
    {
        /** The sanitised preset name it was rendered under. */
        juce::String presetName;
        /** The loaded plug-in's display name at render time. */
        juce::String pluginName;
        /** Full path of the rendered audio file. */
        juce::String filePath;
        /** The MIDI note. */
        int note = 60;
        /** The rendered length. */
        double lengthSeconds = 2.5;
    };

    /** The engine, the keyboard state and the dialogs must outlive the page. */
    Playground (PlaygroundEngine& engine, juce::MidiKeyboardState& keyboardState, AppDialogs& dialogs);
    ~Playground() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    void doScan();
    void loadSelectedPlugin();
    void doBrowseAndLoad();
    void unloadCurrentPlugin();
    void doLoadSample();

    /** Starts loading a plug-in file as Browse does (the export's hand-off uses it); false with
        the reason in error when a load is already running. The outcome shows on the status line. */
    bool startLoadingPluginFile (const juce::File& path, juce::String& error);

    /** The One Shot Maker's hooks, which the shell installs. */
    OneShotMaker& getOneShotMaker() noexcept;

    /** "PlaygroundLoadTrace.txt" in "Kavrino"/"Logs" of the user application data folder. */
    static juce::File getLoadTraceFile();
    /** Appends one line to the load trace: local time, " - ", the text, CR LF. */
    static void appendPlaygroundLoadTrace (const juce::String& text);
    /** The plug-in list's text for a description. */
    static juce::String pluginListLabel (const juce::PluginDescription& description);

private:
    friend class PlaygroundPageTestAccess;

    /** Calls one stored function on every tick. */
    class UITimer : public juce::Timer
    {
    public:
        std::function<void()> onTick;
        void timerCallback() override
        {
            if (onTick)
                onTick();
        }
    };

    void startLoad (const juce::File& path, bool fromLoadButton);
    void finishLoad (const juce::File& path, bool fromLoadButton, bool probePassed,
                     const juce::String& probeError);
    void embedPluginEditor();
    void clearEmbeddedEditor();
    void applyEditorScale();
    void refreshPluginList();
    void showLoadedPluginInList();
    juce::String loadedPluginLabel() const;
    void setLoadControlsEnabled (bool enabled);
    void applyMode();
    void updateEditorInfo();
    void flushMissing();
    void togglePlay();
    void setStatus (const juce::String& text);
    void bringControlsToFront();

    PlaygroundEngine& engine;
    juce::MidiKeyboardState& keyboardState;
    AppDialogs& dialogs;

    int mode = 0;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    int baseWidth = 0, baseHeight = 0;
    float currentScale = 1.0f;
    juce::Array<int> rowIndex;
    bool loading = false;
    bool clearingEditor = false;
    std::atomic<int> generation{ 0 };
    std::thread scanWorker, probeWorker;
    UITimer uiTimer;

    juce::Label title{ {}, "Playground - Embedded VST3 Test Host" };
    juce::TextButton testHostButton{ "Test Host" }, oneShotButton{ "One Shot Maker" };
    juce::TextButton scanButton{ "Scan VST3" };
    juce::TextEditor searchField;
    juce::ComboBox pluginList;
    juce::TextButton loadButton{ "Load" }, browseButton{ "Browse File..." }, unloadButton{ "Unload" },
        flushButton{ "Flush Missing" };
    juce::Label status{ {}, "No plugin loaded. Plugins open inside the Playground panel." };
    juce::Label optionsLabel{ {}, "Plugin Options" };
    juce::ComboBox scaleList;
    juce::Label editorInfo{ {}, "No editor" };
    juce::Viewport viewport;
    juce::Component editorContent;
    juce::Label mixLabel{ {}, "Plugin Mix" };
    juce::Slider mixSlider;
    juce::Label sampleHeader{ {}, "Audio Sample (for FX plugin testing)" };
    juce::TextButton loadSampleButton{ "Load Sample..." }, playButton{ "Play" }, clearSampleButton{ "Clear" };
    juce::ToggleButton loopToggle{ "Loop" };
    juce::Label sampleLabel{ {}, "(no sample loaded)" };
    juce::Label gainLabel{ {}, "Gain" };
    juce::Slider gainSlider;
    std::unique_ptr<OneShotMakerPanel> oneShotPanel;
    juce::MidiKeyboardComponent keyboard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Playground)
};
