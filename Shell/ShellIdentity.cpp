/*
 * Finds out under which names the plug-in presents itself and where its bundled files lie,
 * starting from the path of the loaded module. One road uses string work and a text scan of the
 * metadata file to supply the cached names and class-id words. The other goes through juce::File:
 * it looks for a Resources folder around the module, finds stored files in it by name and reads
 * the metadata with a JSON parser. Cached values are fixed at first use, while the juce::String
 * getters read again on each call. The resources override, guarded by a spin lock, affects the
 * second road only.
 */
#include "ShellIdentity.h"

#include "Parameters/AssetsLocation.h"
#include "Parameters/ExpansionFolders.h"
#include "Parameters/SafeReaders.h"
#include "ShellFlavour.h"

#include <cstring>
#include <fstream>
#include <iterator>

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>
#endif

namespace
{
// Each build falls back to its own product name.
const char* defaultPluginName() noexcept { return isEffectShell() ? "KavrinoFX" : "Kavrino"; }
const char* const defaultCompanyName = "Quenlark";
const char* const metadataFileName = "ExportMetadata.json";

// Any function of this module will do; its address tells dladdr which file holds the code.
void moduleAnchor() {}

std::string cachedValue (const char* key, const char* fallback)
{
    // The export writes names as JSON, which escapes every non-ASCII letter ("\u00e9"): the host
    // is shown the decoded name; a value the decoder refuses keeps the plain scan.
    auto value = readMetadataStringInFile (findExportMetadataFile(), key);

    if (value.empty())
        value = readMetadataKey (key);

    // Both readers report failure as an empty string, so a name stored as "" also gets the
    // fallback.
    return value.empty() ? std::string (fallback) : value;
}

#if JUCE_LINUX || JUCE_BSD
// What a symbolic link points at, one step as JUCE's getLinkedTarget goes; the link itself when
// it is none, and an empty File when the target's name is not valid UTF-8.
juce::File followSystemLinkOnce (const juce::File& link)
{
    if (! link.isSymbolicLink())
        return link;

    char target[PATH_MAX];
    // readlink writes no terminator, so the length is the only mark of where the text ends.
    const auto length = readlink (link.getFullPathName().toRawUTF8(), target, sizeof (target));

    // A negative length is an error, and a length that fills the buffer may be a cut-off target.
    // The sign is tested before the cast, which would turn -1 into a huge size.
    if (length <= 0 || (size_t) length >= sizeof (target))
        return link;

    const auto text = SafeReaders::textFromUTF8 (target, (size_t) length);
    if (! text.has_value())
        return {};

    // A relative target counts from the link's own folder: /a/b/x.so pointing at ../c/y.so gives
    // /a/c/y.so.
    return juce::File::isAbsolutePath (*text) ? juce::File (*text) : link.getSiblingFile (*text);
}
#endif
} // namespace

//==============================================================================
std::string getShellModulePath()
{
#if JUCE_WINDOWS
    HMODULE handle = nullptr;
    // The lookup goes by an address inside this module, as a null module name would give the host
    // program instead. The reference count stays unchanged, so the handle must not be freed.
    if (! GetModuleHandleExA (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCSTR> (&moduleAnchor), &handle))
        return {};

    char buffer[MAX_PATH] = {};
    const auto length = GetModuleFileNameA (handle, buffer, MAX_PATH);

    // A full buffer means a cut-off path, which would point somewhere else.
    if (length == 0 || length >= MAX_PATH)
        return {};

    return std::string (buffer, length);
#else
    Dl_info info{};
    // dladdr returns 0 on failure, the reverse of most POSIX calls.
    if (dladdr (reinterpret_cast<const void*> (&moduleAnchor), &info) == 0 || info.dli_fname == nullptr ||
        *info.dli_fname == 0)
        return {};

    // A path that is not valid UTF-8 counts as no module: JUCE's String would read past it.
    const auto path = SafeReaders::textFromUTF8 (info.dli_fname, std::strlen (info.dli_fname));
    if (! path.has_value())
        return {};

    if (juce::File::isAbsolutePath (*path))
        return path->toStdString();

    // The loader may report the path as it was given to it, so a relative one is completed with
    // the working directory at the time of this call.
    return juce::File::getCurrentWorkingDirectory().getChildFile (*path).getFullPathName().toStdString();
#endif
}

juce::File getShellModuleFile()
{
#if JUCE_LINUX || JUCE_BSD
    const auto modulePath = getShellModulePath();
    if (modulePath.empty())
        return {};

    const auto module = SafeReaders::fileFromSystemPath (modulePath.c_str());
    // Only one link is followed: where a link leads to a second link, the second link is the
    // result.
    return module.has_value() ? followSystemLinkOnce (*module) : juce::File();
#else
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
#endif
}

juce::File getHostProgramFile()
{
#if JUCE_LINUX
    // The kernel keeps this link pointing at the running program, which for a plug-in is the host
    // and not this module.
    const juce::File self ("/proc/self/exe");
    return self.isSymbolicLink() ? followSystemLinkOnce (self) : juce::File();
#else
    return juce::File::getSpecialLocation (juce::File::hostApplicationPath);
#endif
}

//==============================================================================
std::string findExportMetadataFile (const std::string& modulePath, BundlePlatform platform)
{
    // The separator follows the platform argument and not the build, and the whole function works
    // on text without touching the disk.
    const std::string separator = platform == BundlePlatform::Windows ? "\\" : "/";
    const auto marker = separator + "Contents" + separator;

    // The last marker wins, so a bundle nested in another finds its own folder:
    // /A/Contents/B.vst3/Contents/x86_64-linux/B.so leads to
    // /A/Contents/B.vst3/Contents/Resources.
    const auto position = modulePath.rfind (marker);
    if (position == std::string::npos)
        return {};

    return modulePath.substr (0, position) + marker + "Resources" + separator + metadataFileName;
}

std::string findExportMetadataFile()
{
    const auto modulePath = getShellModulePath();
    if (modulePath.empty())
        return {};

    return findExportMetadataFile (modulePath, getCurrentBundlePlatform());
}

namespace
{
std::string shellIdentityFileText (const std::string& metadataPath)
{
    if (metadataPath.empty())
        return {};

    // Binary mode keeps the bytes as stored. A file that cannot be opened and an empty one both
    // give empty text, in which no key is found.
    std::ifstream stream (metadataPath, std::ios::binary);
    if (! stream)
        return {};

    return std::string ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());
}

// A plain scan, not a JSON parse: the position after the first quote following the key's colon.
size_t shellIdentityValueStart (const std::string& text, const std::string& key)
{
    // The surrounding quotes stop a key from matching inside a longer one. The first occurrence in
    // the text counts, at whatever depth it stands.
    const auto quotedKey = "\"" + key + "\"";
    const auto keyPosition = text.find (quotedKey);
    if (keyPosition == std::string::npos)
        return std::string::npos;

    const auto colon = text.find (':', keyPosition + quotedKey.size());
    if (colon == std::string::npos)
        return std::string::npos;

    // Nothing checks what lies between the colon and this quote, so the result is meaningful only
    // for a key that holds a string.
    const auto open = text.find ('"', colon + 1);
    return open == std::string::npos ? std::string::npos : open + 1;
}

// Four hex digits at the position, or -1.
int shellIdentityHexUnit (const std::string& text, size_t position)
{
    if (position + 4 > text.size())
        return -1;

    int unit = 0;
    for (size_t i = position; i < position + 4; ++i)
    {
        const auto c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return -1;

        // Each digit shifts the earlier ones up by four bits: "00e9" runs through 0, 0, 14 and
        // 233.
        unit = unit * 16 + digit;
    }

    return unit;
}

// Writes one code point as one to four bytes: 0xe9 becomes 0xc3 0xa9. It does no checking itself;
// the decoder has already ruled out surrogates, and the highest pair it can combine gives
// 0x10ffff.
void shellIdentityAppendUTF8 (std::string& out, unsigned int c)
{
    if (c < 0x80)
        out += (char) c;
    else if (c < 0x800)
        out += { (char) (0xc0 | (c >> 6)), (char) (0x80 | (c & 0x3f)) };
    else if (c < 0x10000)
        out += { (char) (0xe0 | (c >> 12)), (char) (0x80 | ((c >> 6) & 0x3f)), (char) (0x80 | (c & 0x3f)) };
    else
        out += { (char) (0xf0 | (c >> 18)), (char) (0x80 | ((c >> 12) & 0x3f)),
                 (char) (0x80 | ((c >> 6) & 0x3f)), (char) (0x80 | (c & 0x3f)) };
}

// The JSON string from the position to its closing quote, escapes decoded; false when it does
// not close, an escape is malformed, a surrogate is unpaired or a character is NUL.
bool shellIdentityDecodeString (const std::string& text, size_t position, std::string& out)
{
    // Text is appended as it is decoded, so after a false return the output may hold part of the
    // string and has to be discarded.
    for (auto i = position; i < text.size(); ++i)
    {
        const auto c = text[i];

        if (c == '"')
            return true;

        if (c != '\\')
        {
            // Bytes outside escapes pass through unchanged, UTF-8 sequences included; the caller
            // checks the finished value as a whole.
            out += c;
            continue;
        }

        if (++i >= text.size())
            return false;

        switch (text[i])
        {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
            {
                auto unit = shellIdentityHexUnit (text, i + 1);
                // Leaves the index on the last hex digit, and the loop's own increment then steps
                // past it. Moving it before the check does no harm, since a bad unit returns at
                // once.
                i += 4;

                // Covers the -1 of malformed digits, the NUL character and a low surrogate with no
                // high one before it.
                if (unit <= 0 || (unit >= 0xdc00 && unit < 0xe000))
                    return false;

                if (unit >= 0xd800 && unit < 0xdc00)
                {
                    // The index stands on the high half's last digit, so the backslash, the u and
                    // the digits of the low half follow at 1, 2 and 3 places on.
                    const auto low = i + 2 < text.size() && text[i + 1] == '\\' && text[i + 2] == 'u'
                                         ? shellIdentityHexUnit (text, i + 3)
                                         : -1;
                    if (low < 0xdc00 || low >= 0xe000)
                        return false;

                    unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
                    i += 6;
                }

                shellIdentityAppendUTF8 (out, (unsigned int) unit);
                break;
            }
            default:
                return false;
        }
    }

    return false;
}
} // namespace

// Returns the bytes up to the next quote without decoding, so escapes stay as written and an
// escaped quote ends the value.
std::string readMetadataKeyInFile (const std::string& metadataPath, const std::string& key)
{
    const auto text = shellIdentityFileText (metadataPath);
    const auto open = shellIdentityValueStart (text, key);
    if (open == std::string::npos)
        return {};

    const auto close = text.find ('"', open);
    if (close == std::string::npos)
        return {};

    auto value = text.substr (open, close - open);

    // The value becomes the host-facing name, which JUCE reads as UTF-8 up to its terminator.
    if (! SafeReaders::textFromUTF8 (value.data(), value.size()).has_value())
        return {};

    return value;
}

std::string readMetadataStringInFile (const std::string& metadataPath, const std::string& key)
{
    const auto text = shellIdentityFileText (metadataPath);
    const auto open = shellIdentityValueStart (text, key);
    std::string value;

    // The order matters: a missing key has to be caught before its position reaches the decoder.
    if (open == std::string::npos || ! shellIdentityDecodeString (text, open, value) ||
        ! SafeReaders::textFromUTF8 (value.data(), value.size()).has_value())
        return {};

    return value;
}

std::array<juce::uint32, 2> findClassIdWords (const std::string& metadataPath, bool effectShell)
{
    // There is no plain scan to fall back on here, unlike in cachedValue: a name the decoder
    // refuses gives the shell's own words. A missing company name does not; it goes into the
    // derivation as an empty string.
    const auto name = readMetadataStringInFile (metadataPath, "pluginName");
    if (name.empty())
        return getShellClassIdWords (effectShell);

    return derivePluginClassIdWords (readMetadataStringInFile (metadataPath, "companyName"), name,
                                     effectShell);
}

std::string readMetadataKey (const std::string& key)
{
    return readMetadataKeyInFile (findExportMetadataFile(), key);
}

const char* getCachedPluginName()
{
    // Function-local statics are initialised once, and a second caller waits for the first.
    static const std::string name = cachedValue ("pluginName", defaultPluginName());
    // The string is static and never changes after its initialisation, so the pointer stays valid
    // after the call returns.
    return name.c_str();
}

const char* getCachedCompanyName()
{
    static const std::string name = cachedValue ("companyName", defaultCompanyName);
    return name.c_str();
}

juce::uint32 getCachedClassIdWord (int index)
{
    // Asked while the module's statics are set up, so it reads with plain C++ only.
    static const auto words = findClassIdWords (findExportMetadataFile(), isEffectShell());
    // The mask folds any index onto the two words, so 2 reads word 0 and no index runs past the
    // array.
    return words[(size_t) (index & 1)];
}

//==============================================================================
juce::File findResourcesFolder (const juce::File& moduleFile)
{
    if (moduleFile == juce::File())
        return {};

    const auto parent = moduleFile.getParentDirectory();
    const auto grandParent = parent.getParentDirectory();

    // The order decides, as the first existing folder is returned. For
    // B.vst3/Contents/x86_64-linux/B.so the third entry matches, because the grandparent is
    // Contents. The first entry serves a caller that passes the bundle folder itself.
    juce::Array<juce::File> candidates{
        moduleFile.getChildFile ("Contents").getChildFile ("Resources"),
        parent.getChildFile ("Resources"),
        grandParent.getChildFile ("Resources"),
        grandParent.getParentDirectory().getChildFile ("Contents").getChildFile ("Resources"),
    };

    auto current = moduleFile;
    // Climbs from the module itself through at most eight levels, for layouts the fixed candidates
    // miss, and stops early at a path that does not exist.
    for (int level = 0; level < 8 && current.exists(); ++level)
    {
        candidates.add (current.getChildFile ("Contents").getChildFile ("Resources"));
        candidates.add (current.getChildFile ("Resources"));
        current = current.getParentDirectory();
    }

    for (const auto& candidate : candidates)
        if (candidate.isDirectory())
            return candidate;

    return {};
}

namespace
{
// Held for both the write and the read of the override, because a juce::File must not be copied
// while another thread assigns it.
juce::SpinLock resourcesOverrideLock;
juce::File resourcesOverride;
} // namespace

void setResourcesFolderOverrideForTesting (const juce::File& folder)
{
    const juce::SpinLock::ScopedLockType lock (resourcesOverrideLock);
    resourcesOverride = folder;
}

juce::File findResourcesFolder()
{
    {
        const juce::SpinLock::ScopedLockType lock (resourcesOverrideLock);
        // A set override is final: if its folder does not exist the result is empty, with no fall
        // back to the real module. Setting an empty File removes the override.
        if (resourcesOverride != juce::File())
            return resourcesOverride.isDirectory() ? resourcesOverride : juce::File();
    }

    // The lock's scope has ended by here, so the module lookup and folder search run without
    // holding it.
    const auto modulePath = getShellModulePath();
    if (modulePath.empty())
        return {};

    const auto moduleFile = SafeReaders::fileFromSystemPath (modulePath.c_str());
    return moduleFile.has_value() ? findResourcesFolder (*moduleFile) : juce::File();
}

juce::File findBundleFile (const juce::String& storedPath, const juce::File& resourcesFolder)
{
    if (storedPath.isEmpty() || ! resourcesFolder.isDirectory())
        return {};

    // Paths stored on either system: only the file name is looked for, never the path itself,
    // so nothing outside the bundle is picked up.
    const auto name =
        storedPath.fromLastOccurrenceOf ("\\", false, false).fromLastOccurrenceOf ("/", false, false);
    // A path ending in a separator leaves no name, and the dot names would lead to the folder
    // itself or its parent.
    if (name.isEmpty() || name == "." || name == "..")
        return {};

    // The usual places come first, so a file directly in Resources wins over one of the same name
    // in Assets or Samples, and the whole tree is searched only when all three miss.
    for (const auto& candidate :
         { resourcesFolder.getChildFile (name), resourcesFolder.getChildFile ("Assets").getChildFile (name),
           resourcesFolder.getChildFile ("Samples").getChildFile (name) })
        if (candidate.existsAsFile())
            return candidate;

    return findFileRecursively (resourcesFolder, name);
}

juce::File findFileRecursively (const juce::File& folder, const juce::String& fileName)
{
    return findFileByNameInFolder (folder, fileName, FileNameMatch::exact);
}

juce::File findBundleFile (const juce::String& storedPath)
{
    if (storedPath.isEmpty())
        return {};

    return findBundleFile (storedPath, findResourcesFolder());
}

juce::String readExportMetadata (const juce::File& resourcesFolder, const juce::String& key)
{
    if (key.isEmpty() || ! resourcesFolder.isDirectory())
        return {};

    const auto file = resourcesFolder.getChildFile (metadataFileName);
    if (! file.existsAsFile())
        return {};

    // A file the safe reader refuses reads as one that does not parse: no member at all.
    const auto parsed = SafeReaders::parseJsonFile (file);
    if (! parsed.has_value() || ! parsed->isObject())
        return {};

    // A missing key gives an empty string, and a value that is not text is converted to it.
    return parsed->getProperty (juce::Identifier (key), {}).toString();
}

juce::String readExportMetadata (const juce::String& key)
{
    return readExportMetadata (findResourcesFolder(), key);
}

juce::String getPluginName()
{
    // Reads the metadata afresh and may therefore differ from getCachedPluginName, which keeps its
    // first answer and ignores the resources override.
    const auto name = readExportMetadata ("pluginName");
    return name.isEmpty() ? juce::String (defaultPluginName()) : name;
}

juce::String getCompanyName()
{
    const auto name = readExportMetadata ("companyName");
    return name.isEmpty() ? juce::String (defaultCompanyName) : name;
}

juce::String getPluginFolderName()
{
    // The export named its data folders with the same stems.
    const auto name = getPluginName();
    // A name that cannot name files is replaced whole by the default instead of being repaired.
    return canNameFiles (name) ? makeNameFileStem (name) : juce::String (defaultPluginName());
}

juce::String getCompanyFolderName()
{
    const auto name = getCompanyName();
    // Decided apart from the plug-in's folder, so one of the two can come from the metadata while
    // the other is the default.
    return canNameFiles (name) ? makeNameFileStem (name) : juce::String (defaultCompanyName);
}
