/*
 * Keeps named texts as one JSON object in a file. A read opens the file, checks it through its
 * descriptor, gathers the bytes and passes them to parseEntries, which drops whatever is not text.
 * A write does the same read, changes one entry, writes the lot to a temporary file and renames
 * that over the old one. Only writes take the lock: since the rename swaps the file whole, a
 * reader sees the old contents or the new, not a mixture.
 */
#include "Common/Services/CredentialStore.h"

#include <Parameters/SafeReaders.h>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// One writer at a time in this process: a write reads the entries, changes one and replaces the file.
std::mutex credentialStoreWriteLock;

// One call to write may take fewer bytes than it was given, so the loop moves on by the count
// taken until none are left. On false, part of the data may already be in the file.
bool credentialStoreWriteAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }

        data += written;
        size -= (size_t) written;
    }

    return true;
}
} // namespace

std::unique_ptr<CredentialStore> CredentialStore::createForUser()
{
    return std::make_unique<FileCredentialStore> (FileCredentialStore::getUserFile());
}

FileCredentialStore::FileCredentialStore (juce::File fileToUse)
    : file (std::move (fileToUse))
{
}

juce::File FileCredentialStore::getUserFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kavrino")
        .getChildFile ("credentials.json");
}

juce::var FileCredentialStore::parseEntries (const void* data, size_t numBytes)
{
    // The var counts a reference to the object, so the raw pointer stays good as long as result
    // lives and needs no delete.
    auto* entries = new juce::DynamicObject();
    juce::var result (entries);

    const auto text = SafeReaders::textFromUTF8 (data, numBytes);
    if (! text.has_value())
        return result;

    const auto parsed = SafeReaders::parseJson (*text);
    if (! parsed.has_value())
        return result;

    // Entries of other types are left out: {"a": "x", "b": 3} gives only "a".
    if (auto* object = parsed->getDynamicObject())
        for (const auto& property : object->getProperties())
            if (property.value.isString())
                entries->setProperty (property.name, property.value);

    return result;
}

juce::var FileCredentialStore::readEntries() const
{
    const auto empty = [] { return juce::var (new juce::DynamicObject()); };

    // O_NOFOLLOW: a link put in the file's place is not followed to someone else's file.
    const int fd =
        ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return empty();

    struct stat info;
    juce::MemoryBlock bytes;
    // Checked on the open descriptor rather than the path, so the file that passes is the very
    // file read below. O_NONBLOCK above keeps the open from waiting on a pipe before this check
    // can refuse it.
    bool ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == ::geteuid() &&
              (size_t) info.st_size <= maxFileBytes;

    if (ok)
    {
        char buffer[4096];
        for (;;)
        {
            const auto got = ::read (fd, buffer, sizeof (buffer));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
            {
                ok = got == 0;
                break;
            }

            bytes.append (buffer, (size_t) got);
            // Counted again while reading, because the file can grow after fstat gave its size.
            if (bytes.getSize() > maxFileBytes)
            {
                ok = false;
                break;
            }
        }
    }

    ::close (fd);
    return ok ? parseEntries (bytes.getData(), bytes.getSize()) : empty();
}

std::optional<juce::String> FileCredentialStore::read (const juce::String& entryName)
{
    const auto entries = readEntries();
    const auto value = entries.getProperty (juce::Identifier (entryName), {});
    if (value.isString() && value.toString().isNotEmpty())
        return value.toString();

    return std::nullopt;
}

bool FileCredentialStore::write (const juce::String& entryName, const juce::String& value)
{
    if (entryName.isEmpty())
        return false;

    const std::lock_guard<std::mutex> lock (credentialStoreWriteLock);

    auto entries = readEntries();
    // Not null: readEntries returns a var holding an object on failure too.
    auto* object = entries.getDynamicObject();
    if (value.isEmpty())
    {
        // Removing an entry that is not there succeeds without touching the file.
        if (! object->hasProperty (entryName))
            return true;
        object->removeProperty (entryName);
    }
    else
    {
        object->setProperty (entryName, value);
    }

    const auto folder = file.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory())
        return false;

    const auto text = juce::JSON::toString (entries, true);
    // In the same folder as the target, since rename cannot move a file across file systems.
    const auto temp = folder.getChildFile (file.getFileName() + ".tmp-" +
                                           juce::String::toHexString (juce::Random().nextInt64()));
    const auto tempPath = temp.getFullPathName();

    // Created with 0600 from the start: never readable by others, not even for a moment.
    const int fd = ::open (tempPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;

    const auto utf8 = text.toStdString();
    // The umask can take bits away from the mode given to open, so fchmod sets it exactly. The
    // fsync comes before the rename, so the final name is not given to data still waiting to be
    // written.
    bool ok = ::fchmod (fd, S_IRUSR | S_IWUSR) == 0 &&
              credentialStoreWriteAll (fd, utf8.data(), utf8.size()) && ::fsync (fd) == 0;
    // The close stands first in the condition so that it runs even after an earlier step failed.
    ok = ::close (fd) == 0 && ok;

    if (ok)
        ok = ::rename (tempPath.toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;

    if (! ok)
        ::unlink (tempPath.toRawUTF8());

    return ok;
}
