#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

/**
    Where the program keeps the user's secrets (the marketplace key, a cloud token): one value per
    entry name, never in a settings file and never in a log.

    Every user of a secret creates or is handed a store; there is no shared state beyond the file
    the default store keeps, which is replaced whole on every write.
*/
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    /** The value kept under this name, or nothing when there is none or it cannot be read. */
    virtual std::optional<juce::String> read (const juce::String& entryName) = 0;

    /** Keeps a value under this name, replacing an older one; an empty value removes the entry.
        False when it could not be kept. */
    virtual bool write (const juce::String& entryName, const juce::String& value) = 0;

    /** The user's store: on Linux a file only the user can read ("Kavrino/credentials.json" in the
        user application data folder, mode 0600). */
    static std::unique_ptr<CredentialStore> createForUser();
};

/**
    A credential store in one JSON file (an object from entry name to text) that only its owner
    may read: created with mode 0600 from the start, written to a temporary file of that mode and
    moved over the old one. A file that is a symbolic link, not a plain file, not owned by the user
    or larger than maxFileBytes is never read, and counts as empty (a write then replaces it).
*/
class FileCredentialStore : public CredentialStore
{
public:
    explicit FileCredentialStore (juce::File fileToUse);

    std::optional<juce::String> read (const juce::String& entryName) override;
    bool write (const juce::String& entryName, const juce::String& value) override;

    /** The file of the user's store. */
    static juce::File getUserFile();

    /** Largest file read. */
    static constexpr size_t maxFileBytes = 1024 * 1024;

    /** The entries of a file's bytes, or an empty object when they are not a JSON object of texts
        (the file's bytes are outside bytes, read through the safe readers). */
    static juce::var parseEntries (const void* data, size_t numBytes);

private:
    juce::var readEntries() const;

    juce::File file;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileCredentialStore)
};
