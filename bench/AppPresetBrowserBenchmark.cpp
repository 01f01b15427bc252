// Cost of the program's preset browser over an instrument of 10,000 presets in 20 categories of 10
// folders: a rebuild of the whole index (what every preset event and every edit in the browser
// runs), and the refill of the preset list that one key typed into the search field causes.
#include "Expansions/AppPresetBrowser.h"

#include <benchmark/benchmark.h>

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

#include <memory>

struct AppPresetBrowserAccess
{
    static void rebuild (AppPresetBrowser& b) { b.rebuildIndex(); }

    static void search (AppPresetBrowser& b, const juce::String& text)
    {
        b.searchBox.setText (text, juce::dontSendNotification);
        b.searchBox.onTextChange();
    }

    static int numShown (AppPresetBrowser& b) { return b.visiblePresets.size(); }

    // "ALL": the search then runs over one folder of every category.
    static void chooseAllCategories (AppPresetBrowser& b) { b.categoryList->selectRow (0); }
};

namespace
{
constexpr int numPresets = 10000;

struct BrowserBench
{
    BrowserBench()
    {
        auto instrument = project.getChildWithName (IDs::INSTRUMENT);
        instrument.removeAllChildren (nullptr);

        for (int i = 0; i < numPresets; ++i)
        {
            auto preset = createDefaultPresetState ("Preset " + juce::String (i));
            preset.setProperty (IDs::presetCategory, "Category " + juce::String (i % 20), nullptr);
            preset.setProperty (IDs::presetFolder, "Folder " + juce::String ((i / 20) % 10), nullptr);
            preset.setProperty (IDs::presetTags, "tag" + juce::String (i % 50) + ", Warm; bass|pad", nullptr);
            instrument.appendChild (preset, nullptr);
        }

        parameters = std::make_unique<InstrumentParameters> (instrument);
        parameters->setSelectedPresetIndex (numPresets / 2);
        browser = std::make_unique<AppPresetBrowser> (*parameters, juce::ValueTree());
        browser->setSize (1000, 700);
    }

    juce::ValueTree project{ createBlankProjectRoot() };
    std::unique_ptr<InstrumentParameters> parameters;
    std::unique_ptr<AppPresetBrowser> browser;
};

// Made on first use and deleted before JUCE shuts down.
std::unique_ptr<BrowserBench> benchInstance;

BrowserBench& bench()
{
    if (benchInstance == nullptr)
        benchInstance = std::make_unique<BrowserBench>();
    return *benchInstance;
}

void BM_AppPresetBrowserRebuildIndex (benchmark::State& state)
{
    auto& browser = *bench().browser;

    for (auto _ : state)
        AppPresetBrowserAccess::rebuild (browser);

    state.SetItemsProcessed (state.iterations() * numPresets);
}
BENCHMARK (BM_AppPresetBrowserRebuildIndex)->Unit (benchmark::kMillisecond);

void BM_AppPresetBrowserSearchKey (benchmark::State& state)
{
    auto& browser = *bench().browser;
    AppPresetBrowserAccess::chooseAllCategories (browser);
    int shown = 0;

    // Alternating texts, so that every iteration refills the list.
    for (auto _ : state)
    {
        AppPresetBrowserAccess::search (browser, "preset 1");
        AppPresetBrowserAccess::search (browser, "preset 12");
        AppPresetBrowserAccess::search (browser, "");
        shown = AppPresetBrowserAccess::numShown (browser);
    }

    state.counters["shown"] = shown;
}
BENCHMARK (BM_AppPresetBrowserSearchKey)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    benchmark::Initialize (&argc, argv);

    if (! benchmark::ReportUnrecognizedArguments (argc, argv))
        benchmark::RunSpecifiedBenchmarks();

    benchmark::Shutdown();
    benchInstance.reset();
    return 0;
}
