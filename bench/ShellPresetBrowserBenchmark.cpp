// Cost of the plug-in's preset browser: a rescan of 1000 preset files in 10 categories of 5
// folders each (listing, reading and parsing every file, refilling the lists), and the refill
// of the preset list that one key typed into the search field causes. The preset root lies in
// a temporary home folder of the benchmark's own.
#include "ExportPresetBrowser.h"
#include "ExportedPluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
constexpr int numPresets = 1000;

/** A processor and a browser over a preset root holding numPresets files. */
struct PresetBrowserBench
{
    PresetBrowserBench()
    {
        const auto root = processor.getUserPresetsFolder();
        root.deleteRecursively();

        for (int i = 0; i < numPresets; ++i)
        {
            juce::ValueTree preset ("PRESET");
            preset.setProperty ("presetName", "Preset " + juce::String (i), nullptr);
            preset.setProperty ("presetTags", "tag" + juce::String (i % 20) + ", warm; bass", nullptr);
            preset.setProperty ("presetFavorite", i % 7 == 0, nullptr);
            preset.setProperty ("presetRating", i % 6, nullptr);
            preset.setProperty ("attack", 0.1 * (i % 10), nullptr);

            for (int layer = 0; layer < 4; ++layer)
            {
                juce::ValueTree child ("LAYER");
                child.setProperty ("layerGain", -3.0, nullptr);
                child.setProperty ("samplePath", "Samples/sample" + juce::String (layer) + ".wav", nullptr);
                preset.appendChild (child, nullptr);
            }

            const auto file = root.getChildFile ("Category " + juce::String (i % 10))
                                  .getChildFile ("Folder " + juce::String ((i / 10) % 5))
                                  .getChildFile ("Preset " + juce::String (i) + ".preset");
            file.getParentDirectory().createDirectory();
            preset.createXml()->writeTo (file);
        }

        browser = std::make_unique<ExportPresetBrowser> (processor);
        browser->setSize (1000, 800);
    }

    ~PresetBrowserBench()
    {
        browser.reset();
        processor.getUserPresetsFolder().deleteRecursively();
    }

    ExportedPluginProcessor processor;
    std::unique_ptr<ExportPresetBrowser> browser;
};

// Made on first use and deleted before JUCE shuts down.
std::unique_ptr<PresetBrowserBench> benchInstance;

PresetBrowserBench& bench()
{
    if (benchInstance == nullptr)
        benchInstance = std::make_unique<PresetBrowserBench>();
    return *benchInstance;
}

void BM_PresetBrowserRescan (benchmark::State& state)
{
    auto& browser = *bench().browser;

    for (auto _ : state)
        browser.rescanPresets();

    state.SetItemsProcessed (state.iterations() * numPresets);
}
BENCHMARK (BM_PresetBrowserRescan)->Unit (benchmark::kMillisecond);

void BM_PresetBrowserSearchRefill (benchmark::State& state)
{
    auto& browser = *bench().browser;
    browser.rescanPresets();
    browser.selectCategory (0, "Folder 0"); // ALL / Folder 0: 200 presets

    for (auto _ : state)
        browser.rebuildPresetList();
}
BENCHMARK (BM_PresetBrowserSearchRefill)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    // The preset root goes to the documents folder of this home, never the user's own.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("kavrino-preset-browser-bench", "");
    home.getChildFile (".config").createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);

        if (! benchmark::ReportUnrecognizedArguments (argc, argv))
            benchmark::RunSpecifiedBenchmarks();

        benchmark::Shutdown();
        benchInstance.reset();
    }

    home.deleteRecursively();
    return result;
}
