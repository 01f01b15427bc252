/*
 * Collects an installer's names, version, licence and notes, and turns an exported plug-in into a
 * Windows installer. The fields get their defaults on construction; the generate button then
 * writes the licence, notes and a JSON manifest under the export folder and hands the manifest to
 * an external build script. The script is first asked to compile a setup program and, if that
 * fails, only to write the setup script. Each stage needs the files of the one before, so a
 * failure shows a message and ends the run. Messages and file choosers go through the AppDialogs
 * object given to the constructor.
 */
#include "Export/InstallerBuilderDialog.h"

#include "Common/Services/AppDialogs.h"
#include "Export/InstallerManifest.h"
#include "Export/KellsmarketSettings.h"

#include <Parameters/ExpansionFolders.h>
#include <System/ExternalOpener.h>
#include <System/JsonEscaping.h>

namespace
{
constexpr const char* installerDialogTitle = "Build Installer";

// The fallback when no usable export folder was given. Nothing here creates it, so
// generateInstaller() still has to check that it exists.
juce::File installerDialogDefaultExportFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("KavrinoExports");
}

// Makes one manifest member without a trailing comma, because the caller joins the members with
// commas. Only the value is escaped, so the key must be plain text: "kind" and "exported-plugin"
// give "kind": "exported-plugin", indented by two spaces.
juce::String installerDialogLine (const juce::String& key, const juce::String& value)
{
    return "  \"" + key + "\": \"" + escapeJsonString (value) + "\"";
}

// The files are read on Windows, where Notepad and the installer want CRLF.
bool installerDialogWriteCrlf (const juce::File& file, const juce::String& text)
{
    // The two false flags choose UTF-8 without a byte order mark; the last argument converts the
    // line ends.
    return file.replaceWithText (text, false, false, "\r\n");
}

// An unset folder stays an unset file, so the search can skip it instead of probing a path built
// on nothing.
juce::File installerDialogScriptBelow (const juce::File& folder)
{
    return folder == juce::File() ? juce::File() : folder.getChildFile (installerScriptRelativePath);
}
} // namespace

InstallerBuilderDialog::InstallerBuilderDialog (const juce::String& pluginName, const juce::String& company,
                                                const juce::File& folder, const juce::String& eulaText,
                                                AppDialogs& dialogsToUse, InstallerRunOptions options)
    : dialogs (dialogsToUse)
    , runOptions (std::move (options))
{
    shortcutToggle.setName ("shortcuts");
    startMenuToggle.setName ("startMenu");

    // A control left out of this list would not appear, even though resized() gives it bounds.
    for (auto* component : std::initializer_list<juce::Component*>{
             &titleLabel,       &installerNameLabel, &installerNameEditor, &versionLabel,   &versionEditor,
             &descriptionLabel, &descriptionEditor,  &eulaTextLabel,       &eulaTextEditor, &installDirLabel,
             &installDirEditor, &shortcutLabel,      &shortcutToggle,      &startMenuLabel, &startMenuToggle,
             &eulaFileLabel,    &eulaFileEditor,     &browseButton,        &nextButton,     &buildButton,
             &cancelButton })
        addAndMakeVisible (component);

    initialiseDefaults (pluginName, company, folder, eulaText);
}

InstallerBuilderDialog::~InstallerBuilderDialog() = default;

void InstallerBuilderDialog::openInWindow (const juce::String& pluginName, const juce::String& companyName,
                                           const juce::File& exportFolder, const juce::String& eulaText,
                                           AppDialogs& dialogs)
{
    auto builder =
        std::make_unique<InstallerBuilderDialog> (pluginName, companyName, exportFolder, eulaText, dialogs);
    // The request carries no size, so the content sets its own before it is handed over. The
    // height matters: resized() uses all of the 500 pixels.
    builder->setSize (600, 500);

    // The window centres itself on the screen.
    AppDialogs::WindowRequest request;
    request.title = "Installer Builder";
    dialogs.showModalWindow (request, std::move (builder));
}

juce::String InstallerBuilderDialog::makeDialogIdentifierPart (const juce::String& text)
{
    juce::String result;
    bool inRun = false;

    for (auto c : text.toLowerCase().trim())
    {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        {
            result += juce::String::charToString (c);
            inRun = false;
        }
        else if (! inRun)
        {
            result += ".";
            inRun = true;
        }
    }

    result = result.trimCharactersAtStart (".").trimCharactersAtEnd (".");
    return result.isEmpty() ? juce::String ("plugin") : result;
}

// Returns the first existing script in a fixed order: beside the application, in Resources, in the
// support folders, then in the folders walkUp() yields. The order decides which copy wins when
// several exist. An empty File means none was found, which the caller has to check.
juce::File InstallerBuilderDialog::findDialogInstallerScript (const BuildSearchRoots& roots)
{
    // On macOS the application file is the bundle; its executable lies in Contents/MacOS.
    auto executableFolder = roots.applicationFolder;

    if (roots.platform == BundlePlatform::MacOS && roots.applicationFile.hasFileExtension ("app"))
        executableFolder = roots.applicationFile.getChildFile ("Contents/MacOS");

    juce::Array<juce::File> candidates;
    candidates.add (installerDialogScriptBelow (roots.applicationFolder));

    // Resources is looked for beside the executable's folder. For an application bundle that turns
    // Contents/MacOS into Contents/Resources; elsewhere it is a sibling of the application folder.
    if (executableFolder != juce::File())
        candidates.add (installerDialogScriptBelow (executableFolder.getSiblingFile ("Resources")));

    candidates.add (installerDialogScriptBelow (roots.userSupport));
    candidates.add (installerDialogScriptBelow (roots.commonSupport));
    candidates.add (installerDialogScriptBelow (roots.legacyCommonSupport));

    for (const auto& level : roots.walkUp (6))
        candidates.add (installerDialogScriptBelow (level));

    for (const auto& candidate : candidates)
        if (candidate != juce::File() && candidate.existsAsFile())
            return candidate;

    return {};
}

// Fixes the target to "windows", matching the build folder and the payload destinations that
// generateInstaller() uses. The compile flag is the only difference between its two runs.
juce::StringArray InstallerBuilderDialog::makeDialogInstallerCommand (const juce::File& script,
                                                                      const juce::File& manifest,
                                                                      const juce::File& buildFolder,
                                                                      bool compile)
{
    return makeInstallerCommand (script, manifest, "windows", buildFolder, compile);
}

// Fills every field so that the dialog can generate without further typing. The false passed to
// each setText() keeps the editors from announcing these values as user changes.
void InstallerBuilderDialog::initialiseDefaults (const juce::String& pluginName, const juce::String& company,
                                                 const juce::File& folder, const juce::String& eulaText)
{
    // The company has no editor here, so this value goes unchanged into the manifest's
    // manufacturer, the bundle identifier and the data folder. The placeholder keeps all three
    // from being empty.
    companyName = company.trim();

    if (companyName.isEmpty())
        companyName = "Your Company";

    // A folder that is missing now is replaced by the default; generateInstaller() tests again,
    // since folders can come and go while the dialog is open.
    exportFolder = folder != juce::File() && folder.exists() ? folder : installerDialogDefaultExportFolder();

    titleLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centred);

    auto name = pluginName.trim();

    if (name.isEmpty())
        name = "My Plugin";

    installerNameEditor.setText (name, false);
    versionEditor.setText ("1.0.0", false);
    descriptionEditor.setText ("Install " + name, false);

    eulaTextLabel.setText ("EULA Text:", juce::dontSendNotification);
    eulaTextEditor.setMultiLine (true, true);
    eulaTextEditor.setReturnKeyStartsNewLine (true);
    // Blank text counts as no licence and brings in the welcome text. Other text is kept as given,
    // including its outer spaces, because trim() serves only the test.
    eulaTextEditor.setText (eulaText.trim().isNotEmpty()
                                ? eulaText
                                : "Welcome to the " + name + " installer.\n\nThis will install " + name +
                                      " on your system.",
                            false);

    // These are Inno Setup expressions, not a real path: the Program Files folder followed by the
    // product name. The text reaches the manifest with JSON escaping only, so that Inno Setup can
    // still expand the braces.
    installDirEditor.setText ("{autopf}\\{#ProductName}", false);
    shortcutToggle.setToggleState (true, juce::dontSendNotification);
    startMenuToggle.setToggleState (true, juce::dontSendNotification);

    browseButton.onClick = [this] { browseForEula(); };
    nextButton.onClick = [this]
    {
        dialogs.showMessage (
            juce::MessageBoxIconType::InfoIcon, "Next Step",
            "Advanced installer options coming soon: file associations, custom scripts, etc.");
    };
    buildButton.onClick = [this] { generateInstaller(); };
    cancelButton.onClick = [this] { closeWindow(); };
}

void InstallerBuilderDialog::browseForEula()
{
    AppDialogs::FileRequest request;
    request.title = "Select EULA File";
    request.patterns = "*.txt;*.rtf";

    // The answer can arrive after the dialog has been deleted, so the callback holds a
    // SafePointer. A dismissed chooser gives an empty file and leaves the earlier path in place.
    // Only the path is stored; the file is read when the installer is generated.
    dialogs.chooseFile (
        request,
        [safeThis = juce::Component::SafePointer<InstallerBuilderDialog> (this)] (const juce::File& file)
        {
            if (safeThis != nullptr && file != juce::File())
                safeThis->eulaFileEditor.setText (file.getFullPathName(), false);
        });
}

// Checks the input, writes the files, then runs the script. Every early return comes before the
// build button is disabled, so none of them can leave it stuck. Files already written stay on disk
// after a later failure, and a new run writes to the same names if the installer name is
// unchanged.
void InstallerBuilderDialog::generateInstaller()
{
    const auto installerName = installerNameEditor.getText();
    const auto version = versionEditor.getText();
    const auto installDir = installDirEditor.getText();
    const auto folder = exportFolder != juce::File() && exportFolder.exists()
                            ? exportFolder
                            : installerDialogDefaultExportFolder();

    // Also catches an export path that exists but is a plain file, which the exists() test above
    // lets through.
    if (! folder.isDirectory())
    {
        showBuildMessage ("Export the plugin first. Kavrino could not find the export folder:\n" +
                          folder.getFullPathName());
        return;
    }

    // Both names become parts of paths: the payloads' sources and the data's install folder.
    for (const auto& [what, value] :
         { std::pair<juce::String, juce::String> ("installer name", installerName),
           std::pair<juce::String, juce::String> ("company name", companyName) })
    {
        // An unsuitable name is refused, not repaired, because the payload lookup needs the exact
        // name that the exported files carry.
        if (value.isNotEmpty() && ! isPlainPathName (value))
        {
            showBuildMessage ("Could not build the installer because the " + what + " \"" + value +
                              "\" cannot be used as a folder name.");
            return;
        }
    }

    // This base names only the licence, manifest and notes files. Payloads are looked up by the
    // unmodified installer name, so cleaning up the base cannot make them go missing.
    auto fileBase = juce::File::createLegalFileName (installerName.trim());

    if (fileBase.isEmpty())
        fileBase = "KavrinoPlugin";

    const auto buildFolder =
        folder.getChildFile ("Installers").getChildFile ("build").getChildFile ("windows");

    // createDirectory() also makes the missing parents and succeeds when the folder already
    // exists, so repeated builds pass. The error text is present only on failure, hence the
    // separate wording for the second test.
    if (const auto created = buildFolder.createDirectory(); created.failed() || ! buildFolder.isDirectory())
    {
        showBuildMessage ("Could not create installer output folder:\n" +
                          (created.failed() ? created.getErrorMessage() : juce::String ("not a folder")));
        return;
    }

    const auto eulaFile = buildFolder.getChildFile (fileBase + "-EULA.txt");
    const auto manifestFile = buildFolder.getChildFile (fileBase + "-PluginInstaller.json");
    const auto notesFile = buildFolder.getChildFile (fileBase + "-Install-Notes.txt");

    const auto chosenPath = eulaFileEditor.getText().trim();
    // The path can be typed by hand, and juce::File expects an absolute one. A relative path such
    // as "licence.txt", or one that does not exist, falls back to the text in the editor without a
    // message.
    const auto chosenEula = juce::File::isAbsolutePath (chosenPath) ? juce::File (chosenPath) : juce::File();
    // A chosen file is copied byte for byte and keeps its own line ends; only the editor's text is
    // converted to CRLF.
    const bool eulaWritten = chosenEula.existsAsFile()
                                 ? chosenEula.copyFileTo (eulaFile)
                                 : installerDialogWriteCrlf (eulaFile, eulaTextEditor.getText());

    // The manifest names both files: an installer without them would ship without its licence.
    if (! eulaWritten)
    {
        showBuildMessage ("Could not write installer EULA:\n" + eulaFile.getFullPathName());
        return;
    }

    if (! installerDialogWriteCrlf (notesFile, descriptionEditor.getText()))
    {
        showBuildMessage ("Could not write install notes:\n" + notesFile.getFullPathName());
        return;
    }

    // Inno Setup expands constants in destinations: a "{" from a name must stay a letter.
    juce::StringArray payloads;
    const auto addPayload =
        [&] (const juce::String& type, const juce::String& suffix, const juce::String& destination)
    {
        // The source is the installer name plus a suffix inside the export folder: "My Synth"
        // looks for "My Synth_VST3.zip", "My Synth.vst3", "My Synth.clap" and "My Synth_Data".
        // Renaming the product in the dialog therefore means that the exported files must bear the
        // new name.
        appendInstallerPayload (payloads, type, buildFolder, {}, folder.getChildFile (installerName + suffix),
                                {}, {}, destination, false, {});
    };
    addPayload ("vst3", "_VST3.zip", {});
    addPayload ("vst3", ".vst3", {});
    addPayload ("clap", ".clap", {});
    // The {userappdata} constant stays unescaped so that Inno Setup expands it, while the two
    // names are escaped. Company "Acme" and installer "My Synth" give {userappdata}\Acme\My Synth.
    addPayload ("support", "_Data",
                "{userappdata}\\" + escapeInnoSetupConstants (companyName) + "\\" +
                    escapeInnoSetupConstants (installerName));

    if (payloads.isEmpty())
    {
        showBuildMessage ("No exported VST3, CLAP, or data payload was found in:\n" +
                          folder.getFullPathName() +
                          "\n\nExport the plugin first, then build the installer.");
        return;
    }

    // Each entry is one member of the JSON object without its comma; the join below adds the
    // commas between them, so none follows the last.
    juce::StringArray lines;
    lines.add (installerDialogLine ("schema", "kavrino-installer-manifest"));
    lines.add (installerDialogLine ("schemaVersion", "1.0.0"));
    lines.add (installerDialogLine ("kind", "exported-plugin"));
    lines.add (installerDialogLine ("productName", installerName));
    lines.add (installerDialogLine ("productVersion", version));
    // With the default names "Your Company" and "My Plugin" this gives
    // "com.your.company.my.plugin". Changing the installer name changes the identifier as well.
    lines.add (installerDialogLine ("bundleIdentifier", "com." + makeDialogIdentifierPart (companyName) +
                                                            "." + makeDialogIdentifierPart (installerName)));
    lines.add (installerDialogLine ("manufacturer", companyName));
    lines.add (installerDialogLine ("website", kellsmarketWebsiteUrl));
    // The licence and the notes are given as bare file names because they lie in the same folder
    // as the manifest.
    lines.add (installerDialogLine ("eula", eulaFile.getFileName()));
    lines.add (installerDialogLine ("readme", notesFile.getFileName()));
    lines.add (installerDialogLine ("windowsDefaultDir", installDir));
    // The payload entries are ready-made JSON, so they are inserted as they are; passing them
    // through installerDialogLine() would escape their quotes.
    lines.add ("  \"payloads\": [\n" + payloads.joinIntoString (",\n") + "\n  ]");

    if (! installerDialogWriteCrlf (manifestFile, "{\n" + lines.joinIntoString (",\n") + "\n}\n"))
    {
        showBuildMessage ("Could not write installer manifest:\n" + manifestFile.getFullPathName());
        return;
    }

    const auto script = findDialogInstallerScript (runOptions.roots);

    if (script == juce::File())
    {
        showBuildMessage ("Could not find Scripts/installers/build_installer.py.");
        return;
    }

    // No return lies between here and the lines that enable the button again, so every outcome
    // restores it. A new early exit in this stretch would have to do the same.
    buildButton.setEnabled (false);
    buildButton.setButtonText ("Building...");

    // The script names its outputs after the product name as it cleans it, not after the file base.
    const auto installerBase = makeInstallerBaseName (installerName) + "-" + version;
    const juce::String startFailure ("Could not start the installer builder.");
    juce::String text, compileOutput;
    bool compiled = false;

    // The first run asks for a compiled setup program. Its output is kept apart from the second
    // run's, so that a complete failure reports why compiling failed.
    if (runInstallerCommand (makeDialogInstallerCommand (script, manifestFile, buildFolder, true),
                             runOptions.timeoutMs, compileOutput, startFailure))
    {
        compiled = true;
        const auto setup = buildFolder.getChildFile (installerBase + "-Windows-Setup.exe");
        // The expected name ends in "-1.0.0-Windows-Setup.exe" for version 1.0.0. If no such file
        // is there, the message names the folder instead of a path that does not exist.
        text = setup.existsAsFile() ? "Installer created:\n" + setup.getFullPathName()
                                    : "Installer created in:\n" + buildFolder.getFullPathName();
        ExternalOpener::openFolder (buildFolder);
    }
    else
    {
        // Without Inno Setup the script still writes the setup script for a later compile.
        juce::String scriptOutput;

        // Any failure of the first run leads here, not just a missing compiler. This run gets the
        // full timeoutMs again, so the two do not share one limit.
        if (runInstallerCommand (makeDialogInstallerCommand (script, manifestFile, buildFolder, false),
                                 runOptions.timeoutMs, scriptOutput, startFailure))
        {
            // compiled stays false on this path, so the message is shown as a warning: a setup
            // script exists, but no installer yet.
            text = "Inno Setup was not available, so Kavrino generated the installer script instead:\n" +
                   buildFolder.getChildFile (installerBase + ".iss").getFullPathName() +
                   "\n\nInstall Inno Setup 6 from " + innoSetupDownloadUrl +
                   ", then run Generate Installer again.";
            ExternalOpener::openURL (innoSetupDownloadUrl);
            ExternalOpener::openFolder (buildFolder);
        }
        else
        {
            text = "Installer build failed:\n" + compileOutput;
        }
    }

    // Restored before the message is shown, so the dialog is ready for another attempt by then.
    buildButton.setEnabled (true);
    buildButton.setButtonText ("Generate Installer");
    showBuildMessage (text, compiled);
}

void InstallerBuilderDialog::showBuildMessage (const juce::String& text, bool succeeded)
{
    dialogs.showMessage (succeeded ? juce::MessageBoxIconType::InfoIcon
                                   : juce::MessageBoxIconType::WarningIcon,
                         installerDialogTitle, text);
}

// Ends the modal state of the enclosing dialog window with result 0. When the component is not
// inside such a window, the button does nothing.
void InstallerBuilderDialog::closeWindow()
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

void InstallerBuilderDialog::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colour (0xff808080));
    // Drawn after the fill, which would otherwise cover the one-pixel frame.
    g.drawRect (getLocalBounds(), 1);
}

// Every removeFromTop() or removeFromRight() cuts its strip off the remaining area, so the order
// of the calls is the order on screen, and a changed height moves everything after it.
void InstallerBuilderDialog::resized()
{
    auto content = getLocalBounds().reduced (20);
    titleLabel.setBounds (content.removeFromTop (40));

    // At 600 pixels wide the content is 560, so the left column gets 270 and the right one starts
    // 280 in and is 280 wide, leaving a gap of 10. The jmax() calls keep the widths from going
    // negative in a very small window.
    const auto leftWidth = content.getWidth() / 2 - 10;
    auto left = content.withWidth (juce::jmax (0, leftWidth));
    auto right = content.withTrimmedLeft (juce::jmax (0, leftWidth) + 10);

    installerNameLabel.setBounds (left.removeFromTop (24));
    installerNameEditor.setBounds (left.removeFromTop (30));
    left.removeFromTop (10);
    versionLabel.setBounds (left.removeFromTop (24));
    versionEditor.setBounds (left.removeFromTop (30));
    left.removeFromTop (10);
    descriptionLabel.setBounds (left.removeFromTop (24));
    descriptionEditor.setBounds (left.removeFromTop (30));

    shortcutLabel.setBounds (right.removeFromTop (24));
    shortcutToggle.setBounds (right.removeFromTop (30));
    right.removeFromTop (10);
    startMenuLabel.setBounds (right.removeFromTop (24));
    startMenuToggle.setBounds (right.removeFromTop (30));

    // The lower group fills the right column below the toggles, where it fits at 600 x 500; the
    // button row spans the content so its three buttons fit.
    right.removeFromTop (20);
    eulaTextLabel.setBounds (right.removeFromTop (24));
    eulaTextEditor.setBounds (right.removeFromTop (80));
    right.removeFromTop (10);
    installDirLabel.setBounds (right.removeFromTop (24));
    installDirEditor.setBounds (right.removeFromTop (30));
    right.removeFromTop (10);
    eulaFileLabel.setBounds (right.removeFromTop (24));

    auto fileRow = right.removeFromTop (30);
    // The button takes its fixed width first and the editor gets the rest: of 280 pixels, 80 go to
    // the button and 10 to the gap, leaving 190.
    browseButton.setBounds (fileRow.removeFromRight (80));
    fileRow.removeFromRight (10);
    eulaFileEditor.setBounds (fileRow);
    right.removeFromTop (20);

    // At a height of 500, 420 pixels remain below the title and the right column has used 390, so
    // exactly 30 are left for this row. Any added height above shrinks the buttons. Across, they
    // need 80 + 10 + 80 + 10 + 190 = 370 pixels, more than the right column's 280.
    auto buttonRow = content.withTop (right.getY()).withHeight (juce::jmin (30, right.getHeight()));
    cancelButton.setBounds (buttonRow.removeFromRight (80));
    buttonRow.removeFromRight (10);
    nextButton.setBounds (buttonRow.removeFromRight (80));
    buttonRow.removeFromRight (10);
    buildButton.setBounds (buttonRow.removeFromRight (190));
}
