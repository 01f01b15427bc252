#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The Marketplace page: a store front with a search bar, a category list, a featured banner and
    a scrolling grid of product cards. Its catalogue is built in and nothing is fetched; none of
    its controls is connected to an action.

    The main component makes one and keeps it for the program's life. Message thread only.
*/
class Marketplace : public juce::Component
{
public:
    //==============================================================================
    class SearchBar : public juce::Component
    {
    public:
        SearchBar();

        void paint (juce::Graphics& g) override;
        void resized() override;

        juce::TextEditor searchField;
        juce::TextButton filtersButton{ "Filters" };
        juce::ComboBox sortSelector;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchBar)
    };

    //==============================================================================
    /** The categories, one radio group: exactly one button is on. */
    class CategorySidebar : public juce::Component
    {
    public:
        CategorySidebar();

        void paint (juce::Graphics& g) override;
        void resized() override;

        juce::Label titleLabel;
        juce::OwnedArray<juce::TextButton> categoryButtons;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategorySidebar)
    };

    //==============================================================================
    class FeaturedBanner : public juce::Component
    {
    public:
        /** The title names the catalogue's first product. */
        FeaturedBanner();

        void paint (juce::Graphics& g) override;
        void resized() override;

        juce::Label titleLabel, subtitleLabel;
        juce::TextButton exploreButton{ "Explore" };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FeaturedBanner)
    };

    //==============================================================================
    /** One product: artwork, title, vendor, rating and price, with "Get" and "Preview". */
    class ProductCard : public juce::Component
    {
    public:
        ProductCard (const juce::String& title, const juce::String& vendor, const juce::String& price,
                     juce::Colour accent);

        void paint (juce::Graphics& g) override;
        void resized() override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;

        /** "*" for each whole point, "-" for the rest of five, a space and the rating ("****- 4.5"). */
        static juce::String ratingText (float rating);

        const juce::String title, vendor, price;
        const juce::Colour accent;
        juce::TextButton getButton{ "Get" }, previewButton{ "Preview" };
        bool hovered = false;
        float rating = 4.5f;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductCard)
    };

    //==============================================================================
    /** The cards in rows of as many 236-pixel columns as fit; it grows to hold every row. */
    class ProductGrid : public juce::Component
    {
    public:
        ProductGrid();

        void resized() override;

        /** (width - 16) / 236, at least one. */
        static int columnsForWidth (int width);

        juce::OwnedArray<ProductCard> cards;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductGrid)
    };

    //==============================================================================
    Marketplace();
    ~Marketplace() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    SearchBar& getSearchBar() noexcept { return searchBar; }
    CategorySidebar& getSidebar() noexcept { return sidebar; }
    FeaturedBanner& getBanner() noexcept { return banner; }
    ProductGrid& getGrid() noexcept { return grid; }
    juce::Viewport& getViewport() noexcept { return viewport; }

private:
    SearchBar searchBar;
    CategorySidebar sidebar;
    FeaturedBanner banner;
    ProductGrid grid;
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Marketplace)
};
