// Any bytes as a GUI template file (and as its preview) in the templates folder: listed by the
// template browser, and read as the canvas reads a dropped template.
#include "FuzzSupport.h"

#include "Assets/TemplateFiles.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto folder = FuzzSupport::freshScratchSubfolder ("templates");
    const auto file = folder.getChildFile ("Input.kvrnoTemplate");
    file.replaceWithData (data, size);
    folder.getChildFile ("Input.png").replaceWithData (data, size);

    const auto entries = TemplateFiles::listTemplates (folder);
    const auto tree = TemplateFiles::readTemplateTree (file);

    // Listed exactly when the drop would read a template from it.
    if (entries.size() != (tree.isValid() ? 1u : 0u))
        std::abort();

    if (tree.isValid() && ! tree.hasType ("Template"))
        std::abort();

    for (const auto& entry : entries)
        if (entry.preview.isValid())
            (void) entry.preview.getPixelAt (entry.preview.getWidth() - 1, entry.preview.getHeight() - 1);

    return 0;
}
