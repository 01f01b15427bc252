// The FX asset panel's Components tab: one search over the 46 catalogue rows, with the layout it
// runs, for each of several search texts (from matching everything to matching nothing).
#include "FXEditor/ComponentsTab.h"
#include "MessageThreadBenchmarkMain.h"

#include <array>

namespace
{
void BM_FXComponentSearch (benchmark::State& state)
{
    const std::array<const char*, 6> searches{ "", "mix", "delay", "FLANGER", "auto-pan r", "no such row" };
    ComponentsTab tab;
    tab.setSize (300, 800);
    // A collapsed category makes the search look at rows the empty text hides.
    tab.headers[1]->setExpanded (false);
    size_t next = 0;

    for (auto _ : state)
    {
        tab.searchBox.setText (searches[next], false);
        tab.layoutItems();
        benchmark::DoNotOptimize (tab.content.getHeight());
        next = (next + 1) % searches.size();
    }

    state.counters["rows"] = (double) tab.records.size();
}
} // namespace

BENCHMARK (BM_FXComponentSearch)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv) { return runBenchmarksOnTheMessageThread (argc, argv); }
