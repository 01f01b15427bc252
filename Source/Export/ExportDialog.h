#pragma once

#include "Export/ExportJob.h"
#include "Export/NativeBuildSettings.h"

#include <Parameters/BundlePlatform.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class AppDialogs;
class MainComponent;

/**
    The "Build Plugin" form, the top bar's fallback when it has no export handler: builds the
    main component's project natively from the identity typed in, reports where the result went,
    and opens the installer and EULA builders. Builds run on the message thread to their end.
*/
class ExportDialog : public juce::Component
{
public:
    /** Item ids of the plug-in type drop-down. */
    enum TypeItem
    {
        instrumentItem = 1,
        effectItem = 2,
        synthItem = 3,
        drumMachineItem = 4,
        granularItem = 5
    };

    /** Reads the identity from the project; the toggles follow the platform (on Linux the second
        one reads "Linux"), as do the message texts. Messages go through the main component's dialogs. */
    explicit ExportDialog (MainComponent& mainComponentToExport,
                           BundlePlatform platform = getCurrentBundlePlatform());
    ~ExportDialog() override;

    /** The main component whose project this exports; null once it is gone. */
    MainComponent* getMainComponent() const;

    /** Runs one native build; false with the error text filled. */
    using NativeBuild = std::function<bool (const NativeBuildSettings& settings, juce::String& errorText,
                                            juce::String& warningText, juce::String& diagnosticsText)>;

    /** A NativePluginBuilder run with no progress and diagnostics dropped. */
    static bool runNativePluginBuilder (const NativeBuildSettings& settings, juce::String& errorText,
                                        juce::String& warningText, juce::String& diagnosticsText);

    /** What the two build buttons run; by default runNativePluginBuilder. */
    NativeBuild nativeBuild = runNativePluginBuilder;

    /** Called by "Ship / Build Installer" with the names as typed, the export folder and the EULA
        editor's text; nothing opens while it is empty. */
    std::function<void (const juce::String& pluginName, const juce::String& companyName,
                        const juce::File& exportFolder, const juce::String& eulaText)>
        openInstallerBuilder;

    /** Where a leftover "DefaultInstrument.vst3" is looked for before a build: the all-users
        application data folder's "VST3". */
    juce::File commonVst3Folder;

    /** <desktop>/"KavrinoExports". */
    static juce::File getExportsFolder();

    /** Writes the typed identity into the project's INSTRUMENT node (no undo step) and fills the
        job from the dialog, creating its output folder. A plug-in name that cannot name a folder
        is refused first with the reason in error, and then nothing is written or created. */
    bool collectExportSettings (ExportJob& job, juce::String& error);

    /** Collects the job and runs the native build; the output folder is handed back even when
        the build fails. True on success. */
    bool buildPluginPackage (juce::String& errorText, juce::String& warningText, juce::File& outputFolder);

    /** "Test Plugin": builds and tells where the bundles are. */
    void runTestBuild();

    /** "Build Plugin": builds and tells where the export went. */
    void runBuild();

    /** "Ship / Build Installer": hands the identity and the EULA text to openInstallerBuilder; builds
     * nothing. */
    void shipBuildInstaller();

    /** "Edit EULA": opens the EULA builder on the project. */
    void editEula();

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getCompanyLabel() noexcept { return companyLabel; }
    juce::TextEditor& getCompanyEditor() noexcept { return companyEditor; }
    juce::Label& getPluginNameLabel() noexcept { return pluginNameLabel; }
    juce::TextEditor& getPluginNameEditor() noexcept { return pluginNameEditor; }
    juce::Label& getUniqueIdLabel() noexcept { return uniqueIdLabel; }
    juce::TextEditor& getUniqueIdEditor() noexcept { return uniqueIdEditor; }
    juce::Label& getPlatformsLabel() noexcept { return platformsLabel; }
    juce::ToggleButton& getMacToggle() noexcept { return macToggle; }
    juce::ToggleButton& getWindowsToggle() noexcept { return windowsToggle; }
    juce::Label& getPluginTypeLabel() noexcept { return pluginTypeLabel; }
    juce::ComboBox& getPluginTypeBox() noexcept { return pluginTypeBox; }
    juce::Label& getEulaLabel() noexcept { return eulaLabel; }
    juce::TextEditor& getEulaEditor() noexcept { return eulaEditor; }
    juce::TextButton& getTestButton() noexcept { return testButton; }
    juce::TextButton& getBuildButton() noexcept { return buildButton; }
    juce::TextButton& getShipButton() noexcept { return shipButton; }
    juce::TextButton& getEditEulaButton() noexcept { return editEulaButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    int getSelectedPluginType() const;
    juce::String describeWarnings (const juce::String& warningText) const;
    void removeEarlierDefaultInstrument() const;
    void closeWindow();

    // The dialog's window may outlive the main component.
    juce::Component::SafePointer<MainComponent> mainComponent;
    AppDialogs& dialogs;
    const BundlePlatform platform;

    juce::Label titleLabel{ {}, "Build Plugin" };
    juce::Label companyLabel{ {}, "Company Name:" };
    juce::TextEditor companyEditor;
    juce::Label pluginNameLabel{ {}, "Plugin Name:" };
    juce::TextEditor pluginNameEditor;
    juce::Label uniqueIdLabel{ {}, "Unique ID:" };
    juce::TextEditor uniqueIdEditor;
    juce::Label platformsLabel{ {}, "Platforms:" };
    juce::ToggleButton macToggle{ "macOS" };
    juce::ToggleButton windowsToggle;
    juce::Label pluginTypeLabel{ {}, "Plugin Type:" };
    juce::ComboBox pluginTypeBox;
    juce::Label eulaLabel{ {}, "EULA:" };
    juce::TextEditor eulaEditor;
    juce::TextButton testButton{ "Test Plugin" };
    juce::TextButton buildButton{ "Build Plugin" };
    juce::TextButton shipButton{ "Ship / Build Installer" };
    juce::TextButton editEulaButton{ "Edit EULA" };
    juce::TextButton cancelButton{ "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportDialog)
};
