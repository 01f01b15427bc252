#pragma once

#include "Assets/AssetDragListBox.h"
#include "Assets/GuiAssetsBrowser.h"

#include <vector>

/**
    The Assets tab: the designable component types in four categories ("UI", "Sounds",
    "Effects", "Assets"), each a list whose rows drag the component's action code onto the
    design canvas.
*/
class GuiAssetsBrowser::ComponentAssetsPage : public juce::Component, public juce::DragAndDropContainer
{
public:
    /** One component type: its display name, icon file and the canvas's action code. */
    struct Entry
    {
        juce::String name;
        juce::String iconFile;
        int action = 0;
        juce::Image icon;
    };

    /** One category's list. */
    class CategoryPage : public juce::Component, public juce::DragAndDropContainer, public juce::ListBoxModel
    {
    public:
        /** Drags only after the pointer moved more than dragThreshold pixels from the press,
            from the row pressed, at most once per press. */
        class DragListBox : public AssetDragListBox
        {
        public:
            explicit DragListBox (CategoryPage& owner);
            void mouseDown (const juce::MouseEvent& e) override;
            void mouseDrag (const juce::MouseEvent& e) override;

            static constexpr float dragThreshold = 6.0f;

        private:
            int pendingDragRow = -1;
            bool dragStarted = false;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragListBox)
        };

        /** The icons are loaded here from the resource icons folder. */
        explicit CategoryPage (std::vector<Entry> entries);

        const std::vector<Entry>& getEntries() const noexcept { return entries; }

        void resized() override;
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
        juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

        DragListBox list{ *this };

    private:
        std::vector<Entry> entries;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategoryPage)
    };

    ComponentAssetsPage();
    ~ComponentAssetsPage() override;

    /** The four categories' entries, in tab order. */
    static std::vector<std::pair<juce::String, std::vector<Entry>>> categoryEntries();

    void resized() override;

    juce::TabbedComponent tabs{ juce::TabbedButtonBar::TabsAtTop };

    CategoryPage& getCategory (int index) { return *categories[(size_t) index]; }
    int getNumCategories() const noexcept { return (int) categories.size(); }

private:
    std::vector<std::unique_ptr<CategoryPage>> categories;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentAssetsPage)
};
