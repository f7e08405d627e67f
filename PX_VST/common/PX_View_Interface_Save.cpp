// Saving presets from the editor's bridge: the native text, tuning lists, NKS files, the host's own
// preset data and rack patches. Every file is written whole to a temporary file and renamed over
// the old one, so a save that fails half-way keeps what was there.
#include "PX_VST/common/PX_View_Interface.h"

#include "PX_Files/PX_Directory.h"
#include "PX_Files/PX_File.h"
#include "PX_Files/PX_Folders.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_PluginInfo.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"
#include "Presets/ModulePresetList.h"
#include "Presets/NKS_File.h"
#include "Presets/NKS_Mapping.h"
#include "Presets/NKS_PresetConverter.h"
#include "Presets/PX_Exception.h"
#include "Presets/PresetFilters.h"
#include "Presets/PresetFolder.h"
#include "Presets/PresetListItem.h"
#include "platform/PX_FileSystem.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kCreateFileMessage =
    "Eeek, PX_FileErr occurred on PX_Directory->createFile( NameString, NewPreset, true )\n";
constexpr const char* kNKSVendor = "navo";
constexpr const char* kNKSDeviceType = "INST";
constexpr int32_t kMaxBackups = 1000;

// A name made fit for a file: the characters no file name of the user's systems may hold, and
// control characters (a line feed would start a new line of the state text), become '_'.
int32_t replaceForbiddenCharacters(std::string& name) {
    // Each byte below 0x20, equal to 0x7F or found in the set counts once, so "a/b:c" becomes
    // "a_b_c" and 2 is returned. The cast to unsigned keeps the bytes of multibyte UTF-8 text,
    // which are negative as char, out of the control-character test.
    int32_t count = 0;
    for (char& c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::strchr("?\"*/\\':<>|", c)) {
            c = '_';
            ++count;
        }
    }
    return count;
}

// Packs four characters into a little-endian chunk id, with the first character in the lowest
// byte: "NIKS" gives 'N' | 'I'<<8 | 'K'<<16 | 'S'<<24. The argument must hold at least four
// characters.
uint32_t riffId(const char* id) {
    return uint32_t(uint8_t(id[0])) | uint32_t(uint8_t(id[1])) << 8 | uint32_t(uint8_t(id[2])) << 16 |
           uint32_t(uint8_t(id[3])) << 24;
}

bool exists(const std::string& path) {
    // Any object other than a missing one counts as existing, so a folder that has a backup's name
    // also makes that number skipped.
    return PX_Platform::objectKind(path.c_str()) != PX_Platform::kMissing;
}

// Copies the file to "<path>.bak<n>" with the first n from 0 whose name is free; the error code.
int32_t backUp(const std::string& path) {
    // Existing backups are never overwritten. For example, with "x.pxt.bak0" and "x.pxt.bak1"
    // present, the copy goes to "x.pxt.bak2". Once all kMaxBackups names are taken it gives up
    // with a nonzero code, and the caller then saves nothing.
    for (int32_t n = 0; n < kMaxBackups; ++n) {
        const std::string backup = path + ".bak" + std::to_string(n);
        if (exists(backup)) continue;
        return PX_Platform::copyFile(path.c_str(), backup.c_str(), true);
    }
    return 80;
}

} // namespace

// "0Instnc" is 1 while a preset is being saved (the state then leaves the instance's own settings
// out) and goes back to 0 on every way out of the save.
struct PX_View_Interface::SaveTarget {
    // The flag is raised in the constructor and lowered in the destructor, so every early return
    // in savePreset lowers it too.
    explicit SaveTarget(PX_View_Interface& bridge) : bridge(bridge) { bridge.setSavingFlag(1.0f); }
    ~SaveTarget() { bridge.setSavingFlag(0.0f); }
    PX_View_Interface& bridge;
};

void PX_View_Interface::setSavingFlag(float value) {
    // The parameter is looked up by name on each call. A negative number, meaning the parameter
    // was not found, leaves everything unchanged.
    const int32_t number = findCoreParameter("0Instnc");
    if (number >= 0) view_setParameter(number, &value);
}

void PX_View_Interface::saveModulePreset(const char* name, bool overwrite) {
    savePreset(name, getSelectedModuleName(), overwrite, false);
}

bool PX_View_Interface::savePreset(const char* presetName, const char* listName, bool overwrite, bool quiet) {
    // A null name fails before any list or state is touched.
    if (!presetName) return false;
    std::string name = presetName;
    if (const int32_t replaced = replaceForbiddenCharacters(name))
        PX_STD::print("Changed %d characters to '_': %s", replaced, name.c_str());

    ModulePresetList* list = getModulePresetList(listName);
    if (!list) return false;
    PresetFolder* folder = list->getCurrentFolder();
    if (!folder) {
        PX_STD::print("Can't save to non-existing preset folder...");
        return false;
    }
    // The selector decides between native and tuning; for any other list the save format decides.
    // A format that matches none of the three checks keeps the native form and "pxt".
    enum class Form { Native, Tuning, NKS, HostData, RackPatch } form = Form::Native;
    std::string extension = "pxt";
    const int32_t selector = list->getSelector();
    if (selector == kPresetSelectorNative) {
    } else if (selector == kPresetSelectorTuning) {
        form = Form::Tuning;
        extension = "tun";
    } else if (getSaveFormat() == kSaveFormatNKS) {
        form = Form::NKS;
        extension = "nksf";
    } else if (getSaveFormat() == kSaveFormatHostData) {
        form = Form::HostData;
        extension = customExtension;
    } else if (getSaveFormat() == kSaveFormatRackPatch) {
        form = Form::RackPatch;
        extension = "repatch";
    }
    // A rack patch is written as a file only: the list's current preset, the rescan and the
    // broadcasts are all skipped.
    const bool updateList = form != Form::RackPatch;
    PX_STD::print("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");

    const std::string folderPath = folder->getDirectory()->systemPath();
    // The folder path must name an existing folder. A missing path or a plain file ends the save
    // before anything is written.
    if (PX_Platform::objectKind(folderPath.c_str()) != PX_Platform::kFolder) {
        PX_STD::print("No permission to save in preset directory: %s", folderPath.c_str());
        return false;
    }
    // With overwrite set, the existence check and the dialog are skipped entirely.
    if (!overwrite) {
        if (PresetListItem* existing = doesPresetExist(name.c_str(), extension.c_str(), listName)) {
            // Without a dialog to ask, the answer is cancel: nothing is written over unasked.
            const int32_t answer = viewMan ? viewMan->askPresetExists() : 0;
            if (answer == 0) {
                PX_STD::print("PX_View_Interface::savePreset: %s.%s kept", name.c_str(), extension.c_str());
                return false;
            }
            // An answer of 1 makes a backup first and saves nothing if the backup fails. Any other
            // nonzero answer writes over without a backup.
            if (answer == 1) {
                const std::string existingPath = existing->getFile()->systemPath();
                if (const int32_t error = backUp(existingPath)) {
                    PX_STD::print("PX_View_Interface::savePreset: no backup of %s (error %d), nothing saved",
                                  existingPath.c_str(), error);
                    return false;
                }
            }
        }
    }
    if (selector != kPresetSelectorNative && selector != kPresetSelectorTuning)
        nativePresetChanged(name.c_str());
    if (updateList) setCurrentPreset(name.c_str(), extension.c_str(), listName);
    // A null listName counts as the main presets list. Only saves to that list that are not
    // overwrites send the name to the audio manager.
    if ((!listName || std::strcmp(listName, kPresetsListName) == 0) && !overwrite)
        sendPresetNameToAudioMan(nullptr);

    // The flag is raised here, after the list updates and before any state is taken, so
    // getStateInfo, saveNKSPreset and getHostPresetData all see 1.
    SaveTarget saving(*this);
    bool written = true;
    if (form == Form::NKS) {
        // NKS writes its own file in the NKS folder, not in folderPath. Only a false result from
        // it stops the save here, which also skips the rescan.
        if (!saveNKSPreset(name.c_str(), listName)) return false;
    } else {
        std::vector<char> data;
        if (form == Form::Native) {
            data = getStateInfo(listName);
        } else if (form == Form::RackPatch) {
            // A rack export that fails returns an empty string, which gives empty data and so
            // writes nothing.
            const std::string patch = exportRackPatch();
            data.assign(patch.begin(), patch.end());
        } else if (form == Form::HostData) {
            // The host data call is given the file object of the target path.
            PX_File file(PX_FileObject::fromSystemPath(folderPath + "/" + name + "." + extension));
            data = getHostPresetData(&file);
        }
        // Only a file with data is created: a tuning list or a failed export leaves an existing
        // file of that name as it was.
        if (data.empty()) {
            PX_STD::print("don't save anything for %s", extension.c_str());
            written = false;
        } else {
            const std::string path = folderPath + "/" + name + "." + extension;
            const int32_t error = PX_Platform::replaceFileAtomically(path.c_str(), data.data(), data.size());
            // A failed replace leaves the old file in place and returns without a rescan or
            // broadcasts.
            if (error != 0) {
                PX_STD::printLine(kCreateFileMessage);
                PX_STD::print("PX_View_Interface::savePreset: error %d writing %s", error, path.c_str());
                return false;
            }
        }
    }
    // A quiet save gets neither the rescan nor the two broadcasts.
    if (updateList && !quiet) {
        scanPresetFiles(listName);
        broadcastListMessage(kMessagePresetFilesChanged, listName);
        broadcastListMessage(kMessagePresetLoaded, listName);
    }
    // This is false for tuning lists and other empty-data saves even though the list was
    // refreshed. For NKS it is true whenever saveNKSPreset returned true.
    return written;
}

bool PX_View_Interface::saveNKSPreset(const char* name, const char* listName) {
    PX_PluginInfo plugin = {};
    getPluginInfo(&plugin);
    try {
        // The plugin-state chunk is this line, a newline, then the state. For example, "Bass 1"
        // with a 100-byte state gives 11 + 1 + 100 = 112 bytes.
        const std::string header = std::string("#pgm=") + name;
        const std::vector<char> state = getStateInfo(listName);
        RIFF::File riff(riffId("NIKS"));
        // addMissingChunks fills the root RIFF with the chunks that NKS_File writes around the
        // data.
        NKS_File::addMissingChunks(&riff);
        NKS_Data data;
        NKS_PresetInfo info;
        info.name = name;
        info.vendor = kNKSVendor;
        info.deviceType = kNKSDeviceType;
        info.bankChain = {plugin.productName};
        NKS_DefaultMapping mapping(plugin.productName, getPluginTagList(plugin.productName, "Categories"),
                                   getPluginTagList(plugin.productName, "Features"),
                                   getPluginTagList(plugin.productName, "Characters"));
        PX_STD::print("converting state to NKSF %s", name);
        // A failed conversion is only logged; the file is still written with the plugin state and
        // the controller assignments.
        if (!NKS_PresetConverter::convert(&data, info, &mapping, state.data(),
                                          static_cast<int32_t>(state.size())))
            PX_STD::print("NKS_PresetConverter::convert returned false with Preset %s", name);
        addNKSControllerAssignments(&data.controllerAssignments);
        std::string pluginState = header + "\n";
        pluginState.append(state.data(), state.size());
        data.setPluginState(pluginState.data(), static_cast<int32_t>(pluginState.size()));

        PX_Directory folder;
        // The NKS folder is keyed by the maker and product from getPluginInfo and is separate from
        // the preset list's folder.
        if (getSpecialFolder(folder, PX_FOLDER_NKS, 0, PX_String(plugin.makerName),
                             PX_String(plugin.productName)) != 0) {
            PX_STD::print("Eeek, PX_FileErr occurred while trying to get the NKS preset folder\n");
            return false;
        }
        const std::string folderPath = folder.systemPath();
        if (PX_Platform::objectKind(folderPath.c_str()) != PX_Platform::kFolder) {
            PX_STD::print("No permission to save in nks preset directory: %s", folderPath.c_str());
            return false;
        }
        // A slash is added only when missing: "/nks/" and "/nks" both give "/nks/Bass 1.nksf".
        const std::string path = folderPath + (folderPath.back() == '/' ? "" : "/") + name + ".nksf";
        // The check goes by file name alone, so saving a name that is already taken writes nothing
        // and returns false.
        if (exists(path)) { // an NKS preset is never written over
            PX_STD::print("%s", kCreateFileMessage);
            return false;
        }
        PX_STD::print("saving nks preset %s", path.c_str());
        NKS_File file(&riff, &data);
        file.write(path);
    } catch (const PX_Exception& e) {
        PX_STD::print("Error while trying to write nks file! %s\n", e.what());
    } catch (const RIFF::Exception& e) {
        PX_STD::print("Error while trying to write nks file!\n");
        PX_STD::print("RIFF::Exception: %s", e.Message.c_str());
    } catch (const std::exception& e) {
        PX_STD::print("Error while trying to write nks file! %s\n", e.what());
    } catch (...) {
        PX_STD::print("Error while trying to write nks file! %s\n", "unknown");
    }
    return true;
}

//--- rack patches ------------------------------------------------------------------------------

namespace {
// The rack-extension device whose patches this export writes: its properties and where each one
// comes from. The device is not this product's, so its modules are never found here.
constexpr const char* kRackDeviceName = "Marlo";
constexpr const char* kRackProductID = "com.navo.marlo";
} // namespace

// Rows end at the first row whose module is empty, and exportRackPatch stops there, so the final
// row must stay last.
const PX_View_Interface::RackPatchRow PX_View_Interface::kRackPatchRows[] = {
    {"Osc1", "Wave", "osc1_waveform"},
    {"Osc1", "Tune", "osc1_tune"},
    {"Filt1", "Cut", "filter_cutoff"},
    {"Filt1", "Reso", "filter_resonance"},
    {"", "", ""},
};

std::string PX_View_Interface::exportRackPatch() {
    return exportRackPatch(kRackPatchRows);
}

// Builds the XML text row by row. Any row whose parameter cannot be found abandons the whole
// document and returns an empty string, which savePreset treats as nothing to save.
std::string PX_View_Interface::exportRackPatch(const RackPatchRow* rows) {
    std::string document = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    document += "<JukeboxPatch version=\"1.0\">\n";
    document += std::string("  <DeviceNameInEnglish>") + kRackDeviceName + "</DeviceNameInEnglish>\n";
    document +=
        std::string("  <Properties deviceProductID=\"") + kRackProductID + "\" deviceVersion=\"0.0\">\n";
    document += "    <Object name=\"custom_properties\">\n";
    // The loop also stops at once on a null rows pointer, which gives a document with no values.
    for (const RackPatchRow* row = rows; row && row->module[0]; ++row) {
        const ParameterInfo* info = findParameter(row->module, row->parameter);
        if (!info) {
            PX_STD::print("can't find %s:%s", row->module, row->parameter);
            return {};
        }
        const float* address = getParameterValueAddress(info->ParamID);
        // A parameter without a value address is written as if its value were 0.
        const float value = address ? *address : 0.0f;
        // Kinds other than integer and float leave the text empty, giving an empty Value element.
        char text[64] = {};
        if (info->getKind() == k_integer) {
            // The 0.1 keeps a value stored a little under a whole number from truncating down. For
            // example, min 1 and value 2.9999 give 1.9999 + 0.1 = 2.0999, written as "2".
            PX_STD::Sprintf(text, "%d", static_cast<int32_t>(value + 0.1f - info->minValue));
        } else if (info->getKind() == k_float) {
            const float range = info->maxValue - info->minValue;
            // The value is normalised to 0..1: min 20, max 20000 and value 10010 give "0.500000".
            // A zero range writes "0.000000" instead of dividing by zero.
            PX_STD::Sprintf(text, "%.6f", range != 0.0f ? (value - info->minValue) / range : 0.0f);
        }
        document += std::string("      <Value property=\"") + row->property + "\" type=\"number\">" + text +
                    "</Value>\n";
    }
    document += "    </Object>\n  </Properties>\n</JukeboxPatch>\n";
    PX_STD::print("%s", document.c_str());
    return document;
}
