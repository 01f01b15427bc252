/*
 * Stacks headers and rows from top to bottom with one running y, which grows only for what is
 * shown. A change of category between neighbouring entries starts a new section, so entries of one
 * category must stand together, and the headers must be in the same order as the sections.
 */
#include "FXEditor/CatalogueLayout.h"

void layoutCatalogueEntries (const std::vector<CatalogueLayoutEntry>& entries,
                             const juce::Array<CollapsibleCategoryHeader*>& headers,
                             const juce::String& searchText, juce::Viewport& viewport,
                             juce::Component& content, CatalogueLayoutSizes sizes)
{
    const auto search = searchText.toLowerCase();
    const auto width = viewport.getWidth() - 12;
    const auto contains = [&search] (const juce::String& text)
    { return text.toLowerCase().contains (search); };

    int y = 4;
    juce::String currentCategory;
    bool categoryOpen = true;
    int headerIndex = 0;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];

        if (i == 0 || entry.category != currentCategory)
        {
            currentCategory = entry.category;

            // juce::Array returns a null pointer for an index past its end, so a section without a
            // header is passed over here.
            if (auto* header = headers[headerIndex])
            {
                categoryOpen = header->isExpanded();

                auto shown = search.isEmpty() || contains (currentCategory);
                // A header also stays when just one of its rows matches. The scan stops at the
                // first match or at the end of the section.
                for (auto j = i; ! shown && j < entries.size() && entries[j].category == currentCategory; ++j)
                    shown = contains (entries[j].name) || contains (entries[j].searchText);

                if (shown)
                {
                    header->setBounds (4, y, width, 26);
                    header->setVisible (true);
                    y += 28;
                }
                else
                {
                    header->setVisible (false);
                }
            }

            // Counted whether or not a header exists: headers pair with categories by position.
            ++headerIndex;
        }

        const auto matches = search.isEmpty() || contains (entry.name) || contains (entry.category) ||
                             contains (entry.searchText);
        // A search overrides collapsing, so matches in closed categories appear too.
        const auto shown = matches && (categoryOpen || search.isNotEmpty());

        if (entry.item == nullptr)
            continue;

        entry.item->setVisible (shown);

        if (shown)
        {
            entry.item->setBounds (4, y, width, sizes.itemHeight);
            y += sizes.itemStep;
        }
    }

    // At least the viewport's height, so a short list still fills it.
    content.setSize (viewport.getWidth(), juce::jmax (y + sizes.endMargin, viewport.getHeight()));
}
