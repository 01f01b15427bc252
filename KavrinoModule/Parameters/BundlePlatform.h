#pragma once

/** The systems whose VST3 bundle layouts and plug-in folders the shell, the export and the
    installer know; code that works on bundles takes one, so tests can check every layout. */
enum class BundlePlatform
{
    Linux,   // N.vst3/Contents/x86_64-linux/N.so
    Windows, // N.vst3\Contents\x86_64-win\N.vst3
    MacOS    // N.vst3/Contents/MacOS/N
};

/** The platform this code was built for. */
inline BundlePlatform getCurrentBundlePlatform() noexcept
{
#if defined(_WIN32)
    return BundlePlatform::Windows;
#elif defined(__APPLE__)
    return BundlePlatform::MacOS;
#else
    return BundlePlatform::Linux;
#endif
}
