#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class Expansion;

/** One row of an expansion's preset list: the preset's name and which of the expansion's
    preset files it came from. */
struct ExpansionPresetRow
{
    juce::String name;
    int fileIndex = -1;
};

/** The rows of an expansion's preset files, in file order: each file that parses gives its
    tree's "presetName", or its file name without extension; a file that does not parse gives
    no row. */
std::vector<ExpansionPresetRow> getExpansionPresetRows (const Expansion& expansion);
/** The names of those rows. */
juce::StringArray getExpansionPresetNames (const Expansion& expansion);

/**
    The presets of the expansion browser's selected expansion, one row each. The rows are read
    from the preset files when an expansion is shown (the browser shows it again after every
    rescan), not on every paint and press.
*/
class PluginPresetList : public juce::Component
{
public:
    PluginPresetList() = default;

    /** Called with the chosen row. */
    std::function<void (int row)> onPresetChosen;

    /** Shows an expansion (not owned; nullptr shows none) with the given row selected. */
    void setExpansion (const Expansion* expansionToShow, int rowToSelect = 0);
    const Expansion* getExpansion() const noexcept { return expansion; }
    int getSelectedRow() const noexcept { return selectedRow; }

    /** The preset file of the shown expansion that a row names; -1 when there is none. */
    int getPresetFileIndex (int row) const;

    /** The row under a point, or -1: the header takes the first 28 px, rows are 24 px. */
    int getRowAt (juce::Point<int> position) const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    static constexpr int rowHeight = 24;
    static constexpr int headerHeight = 28;

private:
    const Expansion* expansion = nullptr;
    int selectedRow = 0;
    std::vector<ExpansionPresetRow> rows; // of the shown expansion

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPresetList)
};
