#pragma once

#include "Export/InstallerScriptRun.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AppDialogs;

/**
    The form that builds a customer-ready Windows installer from a plug-in already exported into
    a folder: it writes its own installer manifest, EULA and notes into
    <export folder>/Installers/build/windows and runs the installer script there.
    The build runs on the message thread and waits for the script.
*/
class InstallerBuilderDialog : public juce::Component
{
public:
    /** Messages go through dialogs; options say where the installer script is looked for. */
    InstallerBuilderDialog (const juce::String& pluginName, const juce::String& companyName,
                            const juce::File& exportFolder, const juce::String& eulaText, AppDialogs& dialogs,
                            InstallerRunOptions options = {});
    ~InstallerBuilderDialog() override;

    /** Opens a new builder at 600 x 500, centred, in a window titled "Installer Builder" that
        owns it. Returns at once. */
    static void openInWindow (const juce::String& pluginName, const juce::String& companyName,
                              const juce::File& exportFolder, const juce::String& eulaText,
                              AppDialogs& dialogs);

    /** The page the fallback message sends the user to for the compiler. */
    static constexpr const char* innoSetupDownloadUrl = "https://jrsoftware.org/isdl.php";

    /** One part of the bundle identifier: lower case, a-z and 0-9 kept, every run of other
        characters one ".", "." trimmed from both ends; "plugin" when nothing is left. */
    static juce::String makeDialogIdentifierPart (const juce::String& text);

    /** The script beside the application, beside the executable's Resources folder, in the user
        and the common support folders, then beside the application folder and its ancestors
        (6 in all). Never the working folder, where anyone could plant a script. */
    static juce::File findDialogInstallerScript (const BuildSearchRoots& roots);

    /** The script's command line for a Windows installer, with the interpreter the export uses. */
    static juce::StringArray makeDialogInstallerCommand (const juce::File& script, const juce::File& manifest,
                                                         const juce::File& buildFolder, bool compile);

    /** Fills the fields from what the opener handed over. */
    void initialiseDefaults (const juce::String& pluginName, const juce::String& companyName,
                             const juce::File& exportFolder, const juce::String& eulaText);

    /** Asks for an EULA file and puts its path into the EULA file field. */
    void browseForEula();

    /** Writes the manifest, EULA and notes, runs the script and reports the outcome. */
    void generateInstaller();

    const juce::String& getCompanyName() const noexcept { return companyName; }
    const juce::File& getExportFolder() const noexcept { return exportFolder; }

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getEulaTextLabel() noexcept { return eulaTextLabel; }
    juce::TextEditor& getInstallerNameEditor() noexcept { return installerNameEditor; }
    juce::TextEditor& getVersionEditor() noexcept { return versionEditor; }
    juce::TextEditor& getDescriptionEditor() noexcept { return descriptionEditor; }
    juce::TextEditor& getEulaTextEditor() noexcept { return eulaTextEditor; }
    juce::TextEditor& getInstallDirEditor() noexcept { return installDirEditor; }
    juce::ToggleButton& getShortcutToggle() noexcept { return shortcutToggle; }
    juce::ToggleButton& getStartMenuToggle() noexcept { return startMenuToggle; }
    juce::TextEditor& getEulaFileEditor() noexcept { return eulaFileEditor; }
    juce::TextButton& getBrowseButton() noexcept { return browseButton; }
    juce::TextButton& getNextButton() noexcept { return nextButton; }
    juce::TextButton& getBuildButton() noexcept { return buildButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void showBuildMessage (const juce::String& text, bool succeeded = false);
    void closeWindow();

    AppDialogs& dialogs;
    InstallerRunOptions runOptions;

    juce::Label titleLabel{ "title", "Ship / Installer Builder" };
    juce::Label installerNameLabel{ "installerNameLabel", "Installer Name:" };
    juce::TextEditor installerNameEditor{ "installerName" };
    juce::Label versionLabel{ "versionLabel", "Version:" };
    juce::TextEditor versionEditor{ "version" };
    juce::Label descriptionLabel{ "descriptionLabel", "Description:" };
    juce::TextEditor descriptionEditor{ "description" };
    juce::Label eulaTextLabel{ "welcomeLabel", "Welcome Text:" };
    juce::TextEditor eulaTextEditor{ "welcome" };
    juce::Label installDirLabel{ "installDirLabel", "Default Install Directory:" };
    juce::TextEditor installDirEditor{ "installDir" };
    juce::Label shortcutLabel{ "shortcutsLabel", "Create Desktop Shortcut:" };
    juce::ToggleButton shortcutToggle;
    juce::Label startMenuLabel{ "startMenuLabel", "Create Start Menu Entry:" };
    juce::ToggleButton startMenuToggle;
    juce::Label eulaFileLabel{ "eulaFileLabel", "EULA File (optional):" };
    juce::TextEditor eulaFileEditor{ "eulaFile" };
    juce::TextButton browseButton{ "Browse..." };
    juce::TextButton nextButton{ "Next" };
    juce::TextButton buildButton{ "Build Shipping Installer" };
    juce::TextButton cancelButton{ "Cancel" };

    juce::String companyName;
    juce::File exportFolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstallerBuilderDialog)
};
