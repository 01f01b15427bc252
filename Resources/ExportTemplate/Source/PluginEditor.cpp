// Nothing to compile: the editor is the shell's (PluginEditor.h), compiled once in the shell
// library beside the program.
