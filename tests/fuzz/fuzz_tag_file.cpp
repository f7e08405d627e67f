// Fuzz target of the tag-file reader (PresetTagger::readText): the input is a tag file's bytes.
// Properties: reading never throws; every key is non-empty and holds no line end; folder keys begin
// with a separator and preset keys do not; the text the tagger writes reads back to the same text.
#include "tests/fuzz/FuzzSupport.h"

#include "Presets/PresetTagger.h"

#include <cstring>
#include <string>

namespace {

constexpr const char* kName = "tag_file";

void checkTree(const PresetTagger& tagger) {
    for (const PresetTagNode* folder = tagger.getTree(); folder; folder = folder->next) {
        FuzzSupport::check(folder->value == 0 && (folder->text[0] == '\\' || folder->text[0] == '/'), kName,
                           "folder keys begin with a separator");
        FuzzSupport::check(!std::strpbrk(folder->text, "\r\n"), kName, "a folder key holds no line end");
        for (const PresetTagNode* preset = folder->child; preset; preset = preset->next) {
            FuzzSupport::check(preset->value == 1 && preset->text[0] && preset->text[0] != '\\' &&
                                   preset->text[0] != '/',
                               kName, "preset keys are names, not folders");
            FuzzSupport::check(!std::strpbrk(preset->text, "\r\n"), kName, "a preset key holds no line end");
            FuzzSupport::check(!preset->child, kName, "presets have no children");
        }
    }
}

} // namespace

PX_FUZZ_TARGET(tag_file) {
    FuzzSupport::prepareProcess();
    if (size > 1u << 20) return 0;
    std::string written;
    try {
        PresetTagger tagger("Fuzz", "Favourites", nullptr);
        tagger.readText(reinterpret_cast<const char*>(data), size);
        FuzzSupport::check(!tagger.isChanged(), kName, "a text just read is unchanged");
        checkTree(tagger);
        written = tagger.buildText();
        PresetTagger again("Fuzz", "Favourites", nullptr);
        again.readText(written.data(), written.size());
        checkTree(again);
        FuzzSupport::check(again.buildText() == written, kName, "the written text reads back to itself");
    } catch (...) {
        FuzzSupport::propertyFailed(kName, "reading a tag file threw");
    }
    return 0;
}
