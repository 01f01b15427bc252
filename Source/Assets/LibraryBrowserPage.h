#pragma once

#include "Assets/AssetDragListBox.h"
#include "Assets/GuiAssetsBrowser.h"

#include <vector>

/**
    The Library tab: the knob, fader and meter strips of the per-user library, one list per
    folder ("Knobs", "Faders", "Meters").
*/
class GuiAssetsBrowser::LibraryBrowserPage : public juce::Component
{
public:
    /** One library folder's list. */
    class CategoryPage : public juce::Component, public juce::DragAndDropContainer, public juce::ListBoxModel
    {
    public:
        /** One picture: its name without extension, file, 40 by 40 thumbnail and size. */
        struct Entry
        {
            juce::String name;
            juce::File file;
            juce::Image thumbnail;
            int width = 0, height = 0;
        };

        /** The list box, which drags the row under the pointer on every movement. */
        class DragListBox : public AssetDragListBox
        {
        public:
            explicit DragListBox (CategoryPage& owner);
            void mouseDrag (const juce::MouseEvent& e) override;

        private:
            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragListBox)
        };

        CategoryPage (const juce::String& folderName, const juce::String& componentHint);

        /** Lists the PNG files of the library folder again. */
        void refresh();

        const juce::String& getFolderName() const noexcept { return folderName; }
        const std::vector<Entry>& getEntries() const noexcept { return entries; }

        void resized() override;
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
        juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

        DragListBox list{ *this };

    private:
        const juce::String folderName, componentHint;
        std::vector<Entry> entries;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategoryPage)
    };

    LibraryBrowserPage();
    ~LibraryBrowserPage() override;

    /** Refreshes every category. */
    void refreshAll();

    void resized() override;

    CategoryPage& getCategory (int index) { return *categories[(size_t) index]; }
    int getNumCategories() const noexcept { return (int) categories.size(); }

    juce::TabbedComponent tabs{ juce::TabbedButtonBar::TabsAtTop };

private:
    std::vector<std::unique_ptr<CategoryPage>> categories;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryBrowserPage)
};
