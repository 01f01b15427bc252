#!/usr/bin/env python3
"""Builds an exported plug-in the way the program's native export does, from what the build
staged beside the program (ExportTemplate/, KavrinoModule/, CMake/), and times it.

It writes the plug-in's build project (CMakeLists.txt and the template's Source), configures it
with CMake and Ninja and builds the VST3 target, then builds it a second time, which must find
nothing to do. The project's Resources folder is left to the caller. The last line printed is a
JSON object with the target, the bundle, the times and the second build's output.

    scripts/native-export-build.py --app-folder build/Source/Kavrino_artefacts/Release \\
        --output /tmp/export --name "Ana's Piano" --jobs 2
"""

import argparse
import filecmp
import json
import os
import shutil
import subprocess
import sys
import time

TEMPLATE_SOURCES = [
    "ExportPresetBrowser.cpp", "ExportPresetBrowser.h", "FXProcessor.h", "GUIRenderer.cpp",
    "GUIRenderer.h", "PluginData.h", "PluginEditor.cpp", "PluginEditor.h",
    "PluginExpansionBrowser.cpp", "PluginExpansionBrowser.h", "PluginProcessor.cpp",
    "PluginProcessor.h",
]

PROJECT_SOURCES = [
    "Source/PluginProcessor.cpp", "Source/PluginProcessor.h", "Source/PluginEditor.cpp",
    "Source/PluginEditor.h", "Source/GUIRenderer.cpp", "Source/GUIRenderer.h",
    "Source/PluginData.h", "Source/ExportPresetBrowser.cpp", "Source/ExportPresetBrowser.h",
    "Source/PluginExpansionBrowser.cpp", "Source/PluginExpansionBrowser.h",
]

DEBIAN_JUCE = "/usr/share/juce"


def safe_file_name(name, fallback="KavrinoExport"):
    text = "".join("_" if ord(c) < 32 or c in '<>:"/\\|?*' else c for c in name)
    text = text.strip().strip(".")
    return text or fallback


def cmake_target_name(name, fallback="KavrinoExport"):
    out = []
    for c in name:
        if c.isascii() and (c.isalnum() or c == "_"):
            out.append(c)
        elif c in "- ":
            out.append("_")
    text = "".join(out).strip("_") or fallback
    return "K_" + text if text[0].isdigit() else text


def escape_cmake_string(text):
    text = text.replace("\\", "\\\\").replace('"', '\\"').replace(";", "\\;").replace("$", "\\$")
    return text.replace("\r", " ").replace("\n", " ")


def write_text_if_changed(path, text):
    data = text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")
    if os.path.isfile(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def copy_file_if_changed(source, destination):
    if os.path.isfile(destination) and filecmp.cmp(source, destination, shallow=False):
        return
    os.makedirs(os.path.dirname(destination), exist_ok=True)
    if os.path.exists(destination):
        os.remove(destination)
    shutil.copyfile(source, destination)


def cmake_lists_text(settings, juce_folder, module_folder):
    """The generated project file, Linux values (FORMATS VST3, no Audio Unit host)."""
    t = cmake_target_name(settings["pluginName"])
    n = escape_cmake_string(settings["pluginName"])
    c = escape_cmake_string(settings["companyName"])
    j = juce_folder.replace("\\", "/")
    m = module_folder.replace("\\", "/")
    p = os.path.dirname(m)
    s = "TRUE" if settings["isSynth"] else "FALSE"
    lines = [
        "cmake_minimum_required(VERSION 3.16)", "",
        "if (APPLE)",
        '    set(CMAKE_OSX_DEPLOYMENT_TARGET "11.0" CACHE STRING "Minimum macOS deployment target" FORCE)',
        "endif()", "",
        f"project({t} VERSION 1.0.0 LANGUAGES C CXX)", "",
        f'set(KAVRINO_JUCE_INPUT_DIR "{j}")',
        f'include("{p}/CMake/ApplyKavrinoJucePatches.cmake")',
        'add_subdirectory("${KAVRINO_JUCE_SOURCE_DIR}" JUCE)',
        f'add_subdirectory("{m}" KavrinoModule)', "",
        "set(PLUGIN_SOURCES", *["    " + source for source in PROJECT_SOURCES], ")", "",
        f"juce_add_plugin({t}",
        f'    PRODUCT_NAME "{n}"',
        f'    COMPANY_NAME "{c}"',
        f"    IS_SYNTH {s}",
        f"    NEEDS_MIDI_INPUT {s}",
        "    NEEDS_MIDI_OUTPUT FALSE",
        "    IS_MIDI_EFFECT FALSE",
        "    EDITOR_WANTS_KEYBOARD_FOCUS TRUE",
        "    COPY_PLUGIN_AFTER_BUILD FALSE",
        f"    PLUGIN_MANUFACTURER_CODE {settings['manufacturerCode']}",
        f"    PLUGIN_CODE {settings['pluginCode']}",
        "    FORMATS VST3",
        "    VST3_AUTO_MANIFEST TRUE",
        f"    VST3_CATEGORIES {settings['vst3Category']}",
        ")", "",
        f"juce_generate_juce_header({t})", "",
        f"target_sources({t}", "    PRIVATE", "        ${PLUGIN_SOURCES}", ")", "",
        f"target_include_directories({t}", "    PRIVATE",
        "        ${CMAKE_CURRENT_SOURCE_DIR}/Source", f"        {p}", f"        {p}/KavrinoModule",
        f"        {p}/KavrinoModule/Parameters", f"        {p}/KavrinoModule/GUI", ")", "",
        f"target_compile_definitions({t} PUBLIC",
        "    JUCE_WEB_BROWSER=0", "    JUCE_USE_CURL=0", "    JUCE_VST3_CAN_REPLACE_VST2=0",
        "    JUCE_DISPLAY_SPLASH_SCREEN=0", "    JUCE_PLUGINHOST_VST3=1", "    JUCE_PLUGINHOST_AU=0",
        "    IS_KAVRINO_PLUGIN=1", "    KAVRINO_DYNAMIC_VST3_IDENTITY=1",
        f'    KAVRINO_PLUGIN_NAME="{n}"', f'    KAVRINO_COMPANY_NAME="{c}"',
        f'    PLUGIN_NAME="{n}"', f'    COMPANY_NAME="{c}"', ")", "",
        f"target_link_libraries({t}", "    PRIVATE",
        "        juce::juce_audio_utils", "        juce::juce_audio_processors",
        "        juce::juce_audio_formats", "        juce::juce_dsp", "        KavrinoModule",
        "    PUBLIC", "        juce::juce_recommended_config_flags", ")", "",
        'option(KAVRINO_EXPORT_ENABLE_LTO "Enable slower link-time optimization for final release exports" OFF)',
        "if (KAVRINO_EXPORT_ENABLE_LTO)",
        f"    target_link_libraries({t} PUBLIC juce::juce_recommended_lto_flags)",
        "endif()", "",
        "if (MSVC)",
        f"    target_compile_options({t} PRIVATE /W4 /FS)",
        "else()",
        f"    target_compile_options({t} PRIVATE -Wall -Wextra -Wno-unused-parameter)",
        "endif()",
    ]
    return "\n".join(lines) + "\n"


def write_project(project_folder, settings, app_folder, juce_folder=DEBIAN_JUCE):
    """Writes the build project as the program's native export does: the template's Source files
    and CMakeLists.txt, each only when its content changed. Returns the CMake target name."""
    template_source = os.path.join(app_folder, "ExportTemplate", "Source")
    module_folder = os.path.join(app_folder, "KavrinoModule")
    for required in (os.path.join(template_source, "PluginProcessor.cpp"),
                     os.path.join(module_folder, "CMakeLists.txt"),
                     os.path.join(app_folder, "CMake", "ApplyKavrinoJucePatches.cmake")):
        if not os.path.isfile(required):
            raise SystemExit(f"Not staged beside the program: {required}")
    os.makedirs(os.path.join(project_folder, "Source"), exist_ok=True)
    for name in TEMPLATE_SOURCES:
        copy_file_if_changed(os.path.join(template_source, name),
                             os.path.join(project_folder, "Source", name))
    write_text_if_changed(os.path.join(project_folder, "CMakeLists.txt"),
                          cmake_lists_text(settings, juce_folder, os.path.abspath(module_folder)))
    return cmake_target_name(settings["pluginName"])


def run(arguments, log):
    started = time.monotonic()
    result = subprocess.run(arguments, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    seconds = time.monotonic() - started
    log.write("$ " + " ".join(arguments) + "\n" + result.stdout + "\n")
    if result.returncode != 0:
        sys.stderr.write(result.stdout[-20000:])
        raise SystemExit(f"Failed ({result.returncode}): {' '.join(arguments)}")
    return seconds, result.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app-folder", required=True, help="the folder of the built Kavrino program")
    parser.add_argument("--output", required=True, help="the export's output folder")
    parser.add_argument("--name", default="Ana's ${HOME} Piano é")
    parser.add_argument("--company", default="Quenlark")
    parser.add_argument("--manufacturer-code", default="Qlrk")
    parser.add_argument("--plugin-code", default="AnPn")
    parser.add_argument("--fx", action="store_true", help="an effect instead of an instrument")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--cmake", default=shutil.which("cmake") or "cmake")
    parser.add_argument("--ninja", default=shutil.which("ninja") or "ninja")
    parser.add_argument("--juce", default=DEBIAN_JUCE)
    args = parser.parse_args()

    settings = {
        "pluginName": args.name, "companyName": args.company,
        "manufacturerCode": args.manufacturer_code, "pluginCode": args.plugin_code,
        "isSynth": not args.fx, "vst3Category": "Fx" if args.fx else "Instrument|Synth",
    }
    project = os.path.join(os.path.abspath(args.output), safe_file_name(args.name) + "_build")
    build = os.path.join(project, "build")
    target = write_project(project, settings, os.path.abspath(args.app_folder), args.juce)
    os.makedirs(build, exist_ok=True)

    with open(os.path.join(build, "native-export-build.log"), "w", encoding="utf-8") as log:
        configure_seconds, _ = run([args.cmake, "-S", project, "-B", build, "-G", "Ninja",
                                    "-DCMAKE_MAKE_PROGRAM=" + args.ninja, "-DCMAKE_BUILD_TYPE=Release"], log)
        build_command = [args.cmake, "--build", build, "--config", "Release", "--target",
                         target + "_VST3", "--parallel", str(args.jobs)]
        build_seconds, _ = run(build_command, log)
        # The export's second run: the project is written again (unchanged), then built again.
        write_project(project, settings, os.path.abspath(args.app_folder), args.juce)
        second_seconds, second_output = run(build_command, log)

    bundle = os.path.join(build, target + "_artefacts", "Release", "VST3", safe_file_name(args.name) + ".vst3")
    print(f"configure {configure_seconds:.1f} s, build {build_seconds:.1f} s, second build {second_seconds:.1f} s "
          f"({args.jobs} jobs)", file=sys.stderr)
    print(json.dumps({
        "target": target, "project": project, "bundle": bundle,
        "configureSeconds": round(configure_seconds, 2), "buildSeconds": round(build_seconds, 2),
        "secondBuildSeconds": round(second_seconds, 2), "secondBuildOutput": second_output.strip(),
    }))


if __name__ == "__main__":
    main()
