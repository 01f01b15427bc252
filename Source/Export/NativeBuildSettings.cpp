/*
 * Maps an export job onto the values one native build runs on: a company of only spaces counts as
 * empty, the plug-in name gets no fallback and may come out empty, and both sample lists stay
 * empty.
 */
#include "Export/NativeBuildSettings.h"

#include "Export/PluginIdentity.h"

NativeBuildSettings makeNativeBuildSettings (const ExportJob& job, const juce::File& outputFolder)
{
    NativeBuildSettings settings;
    settings.pluginName = job.pluginName.trim();
    settings.companyName =
        job.companyName.trim().isEmpty() ? juce::String ("Quenlark") : job.companyName.trim();
    settings.manufacturerCode = "Qlrk";
    settings.pluginCode = normaliseUniqueCode (job.uniqueCode);
    settings.vst3Category = getPluginTypeVst3Category (job.pluginType);
    settings.isSynth = job.pluginType != effectPluginType;
    settings.outputFolder = outputFolder;
    settings.projectState = job.state;
    return settings;
}
