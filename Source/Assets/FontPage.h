#pragma once

#include "Assets/AssetDragListBox.h"
#include "Assets/GuiAssetsBrowser.h"

/**
    The Fonts tab: the names of the available and imported fonts, filtered by a search field;
    a row drags its font name onto the design canvas. The names are fetched again on every
    edit of the search text, and only then.
*/
class GuiAssetsBrowser::FontPage : public juce::Component,
                                   public juce::DragAndDropContainer,
                                   public juce::ListBoxModel
{
public:
    /** The list box, which drags the row under the pointer on every movement. */
    class BrowserListBox : public AssetDragListBox
    {
    public:
        explicit BrowserListBox (FontPage& owner);
        void mouseDrag (const juce::MouseEvent& e) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserListBox)
    };

    FontPage();
    ~FontPage() override;

    /** Fetches every font name and keeps those containing the trimmed search text, in any case. */
    void refreshFontList();

    const juce::StringArray& getShownNames() const noexcept { return shownNames; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    juce::TextEditor searchField;
    BrowserListBox list{ *this };

private:
    juce::StringArray allNames, shownNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FontPage)
};
