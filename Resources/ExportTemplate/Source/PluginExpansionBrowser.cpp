// Nothing to compile: this class is the shell's (PluginExpansionBrowser.h), compiled once in the shell
// library beside the program, so an export builds only its own few lines and JUCE's plug-in wrapper.
