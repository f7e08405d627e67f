/*
 * Gives GUI tests a self-contained parameter host, headless drawing contexts, an editor that wires
 * the two together, and byte-exact golden-file checks. FakeBridge keeps parallel per-parameter
 * vectors that are all grown together in addParameter, so one parameter number indexes every one
 * of them. Complex parameters keep their bytes in a block and hand out a float-aligned copy of it.
 * Editor builds the bridge first and the view manager on top of it. The golden helpers compare
 * bytes against files in PX_GUI_GOLDEN_DIR, or rewrite those files when PX_REGENERATE_GOLDENS is
 * "1".
 */
#include "tests/gui/GuiTestKit.h"

#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_ContextPng.h"
#include "PlexarFrame/params/PX_IParameterProvider.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace GuiKit {

int32_t FakeBridge::addModule(const char* shortName, const char* longName) {
    PX_ModuleNameRow row{};
    // The short name may fill its whole field with no zero byte, while the long name always keeps
    // at least one zero byte from the zero-initialised row.
    std::memcpy(row.shortName, shortName, std::min(std::strlen(shortName), sizeof row.shortName));
    std::memcpy(row.longName, longName, std::min(std::strlen(longName), sizeof row.longName - 1));
    // A module's index is its position in rows, taken before the push.
    row.moduleIndex = static_cast<int32_t>(rows.size());
    rows.push_back(row);
    return row.moduleIndex;
}

int32_t FakeBridge::addParameter(int32_t module, ParameterInfo info) {
    // The number is taken before the push, so it equals the new position in parameters, values,
    // blocks, blockStore and valueTexts, which all grow by one together here.
    info.ParamID = static_cast<int32_t>(parameters.size());
    info.moduleID = module;
    parameters.push_back(info);
    values.push_back(info.defaultValue);
    const bool complex = info.getKind() == k_complex && info.maxValue >= 1.0f;
    // Only complex parameters with maxValue of 1 or more get storage: maxValue 10 gives a 10-byte
    // block and (10+3)/4 = 3 floats (12 bytes) to copy it into. An empty block marks a plain
    // parameter everywhere else.
    blocks.emplace_back(complex ? static_cast<std::size_t>(info.maxValue) : 0, uint8_t{0});
    blockStore.emplace_back(complex ? (static_cast<std::size_t>(info.maxValue) + 3) / 4 : 0, 0.0f);
    valueTexts.emplace_back();
    return info.ParamID;
}

void FakeBridge::setValueTexts(int32_t index, std::vector<std::string> texts) {
    valueTexts.at(static_cast<std::size_t>(index)) = std::move(texts);
}

void FakeBridge::setBlock(int32_t index, const void* data, std::size_t size) {
    std::vector<uint8_t>& target = blocks.at(static_cast<std::size_t>(index));
    // At most the block's size is copied; shorter data leaves the rest of the block as it was.
    std::memcpy(target.data(), data, std::min(size, target.size()));
}

std::string FakeBridge::blockText(int32_t index) const {
    const std::vector<uint8_t>& data = block(index);
    // Reads up to the first zero byte, or the whole block if it has none.
    const auto end = std::find(data.begin(), data.end(), uint8_t{0});
    return {data.begin(), end};
}

void FakeBridge::getParameterText(int32_t index, const float* value, char* text, int32_t capacity) {
    const ParameterInfo* info = getParameterInfo(index, false);
    if (info && info->getKind() == k_integer && text && capacity > 0 &&
        !valueTexts[static_cast<std::size_t>(index)].empty()) {
        const std::vector<std::string>& texts = valueTexts[static_cast<std::size_t>(index)];
        const float v = value ? *value : values[static_cast<std::size_t>(index)];
        // The offset truncates toward zero, so min 2 and value 4.7 pick texts[2]. A value below
        // the minimum turns negative, wraps to a huge size_t and shows "?".
        const auto i = static_cast<std::size_t>(static_cast<int32_t>(v - info->minValue));
        const std::string shown = i < texts.size() ? texts[i] : "?";
        // snprintf cuts the text to capacity - 1 characters and always ends it with a zero byte.
        std::snprintf(text, static_cast<std::size_t>(capacity), "%s", shown.c_str());
        return;
    }
    PX_View_Interface::getParameterText(index, value, text, capacity);
}

ParameterInfo* FakeBridge::getParameterInfo(int32_t index, bool) {
    // Both flags are ignored; any number outside the table answers nullptr.
    if (index < 0 || index >= static_cast<int32_t>(parameters.size())) return nullptr;
    return &parameters[static_cast<std::size_t>(index)];
}

int32_t FakeBridge::getNumParameters(bool) {
    return static_cast<int32_t>(parameters.size());
}

void FakeBridge::initialize(PX_ViewManBase* viewManager) {
    // The rows added so far go to copyModuleTable before the base initialize runs.
    copyModuleTable(rows);
    PX_View_Interface::initialize(viewManager);
}

const float* FakeBridge::getParameterValueAddress(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(values.size())) return nullptr;
    const auto i = static_cast<std::size_t>(index);
    // Each call refreshes the float-aligned copy from the block, so the pointer shows the block as
    // it is now.
    if (!blocks[i].empty()) {
        std::memcpy(blockStore[i].data(), blocks[i].data(), blocks[i].size());
        return blockStore[i].data();
    }
    return &values[i];
}

void FakeBridge::view_setParameter(int32_t index, const float* value) {
    if (value && index >= 0 && index < static_cast<int32_t>(values.size())) {
        const auto i = static_cast<std::size_t>(index);
        if (!blocks[i].empty()) {
            // Complex writes take the block's size from the pointer and are recorded with value 0.
            std::memcpy(blocks[i].data(), value, blocks[i].size());
            writes.push_back({index, 0.0f});
        } else {
            writes.push_back({index, *value});
            values[i] = *value;
        }
    }
    // The base class is told in every case, even when the index or pointer was rejected above.
    PX_View_Interface::view_setParameter(index, value);
}

void FakeBridge::arrive(int32_t index, float value) {
    const float* at = getParameterValueAddress(index);
    *const_cast<float*>(at) = value;
    extern_setParameter(index, at, false);
}

void FakeBridge::arriveText(int32_t index, const std::string& text) {
    // The buffer is zero-filled to the block's size, so shorter text leaves zeros behind it; text
    // of the block's size or longer fills it with no terminator.
    std::vector<uint8_t> bytes(block(index).size(), 0);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), bytes.size())),
              bytes.begin());
    setBlock(index, bytes.data(), bytes.size());
    // Passes a fresh aligned copy that already holds the new bytes.
    extern_setParameter(index, getParameterValueAddress(index), false);
}

int32_t FakeBridge::number(const char* module, const char* parameter) {
    const ParameterInfo* info = findParameter(module, parameter);
    return info ? info->ParamID : -1;
}

PX_Context* TestViewMan::createContext(const PX_Rect* rect) {
    // The negated comparisons also reject NaN sides. Sizes are truncated, so a width of 10.9 gives
    // 10.
    if (!rect || !(rect->w >= 1.0f) || !(rect->h >= 1.0f)) return nullptr;
    auto* context = new PX_Context();
    context->setSize(static_cast<int32_t>(rect->w), static_cast<int32_t>(rect->h));
    return context;
}

PX_Context* AggViewMan::createContext(const PX_Rect* rect) {
    return makeAggContext(rect);
}

PX_Context* makeAggContext(const PX_Rect* rect) {
    if (!rect || !(rect->w >= 1.0f) || !(rect->h >= 1.0f)) return nullptr;
    // Unlike TestViewMan, sides are rounded up (10.2 gives 11) and capped at kMaxSide.
    if (!(rect->w <= static_cast<float>(PX_Context::kMaxSide)) ||
        !(rect->h <= static_cast<float>(PX_Context::kMaxSide)))
        return nullptr;
    return new PX_AGG_Context(static_cast<int32_t>(std::ceil(rect->w)),
                              static_cast<int32_t>(std::ceil(rect->h)));
}

Editor::Editor(bool designer, bool builtIns, bool aggContexts) : bridge(std::make_unique<FakeBridge>()) {
    // The view manager gets a raw pointer into bridge, which therefore has to outlive it; the
    // destructor keeps that order.
    viewMan = aggContexts ? std::make_unique<AggViewMan>(bridge.get())
                          : std::make_unique<TestViewMan>(bridge.get());
    viewMan->setDesigner(designer);
    if (builtIns) viewMan->registerBuiltIns();
}

Editor::~Editor() {
    viewMan.reset(); // its controls let go of their ports first
    bridge.reset();
}

int32_t countLines(const PX_Test::LogCapture& log, const std::string& needle) {
    int32_t n = 0;
    // Each piece counts once, however often the needle appears in it.
    for (const std::string& piece : log.pieces())
        if (piece.find(needle) != std::string::npos) ++n;
    return n;
}

bool regenerating() {
    const char* flag = std::getenv("PX_REGENERATE_GOLDENS");
    // Only the exact value "1" turns regeneration on.
    return flag && std::strcmp(flag, "1") == 0;
}

namespace {

std::filesystem::path goldenPath(const std::string& file) {
    return std::filesystem::path(PX_GUI_GOLDEN_DIR) / file;
}

std::vector<uint8_t> readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed write ends the test here, not just marks it failed.
    BOOST_TEST_REQUIRE(out.good());
}

void compareWithGolden(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // When regenerating, the bytes become the golden without any comparison.
    if (regenerating()) {
        writeAll(path, bytes);
        BOOST_TEST_MESSAGE("golden written: " << path.string());
        return;
    }
    BOOST_TEST_REQUIRE(std::filesystem::exists(path),
                       "golden missing: " << path.string() << " (PX_REGENERATE_GOLDENS=1 writes it)");
    const std::vector<uint8_t> golden = readAll(path);
    BOOST_TEST(golden.size() == bytes.size(), path.string() << ": size");
    // With a 10-byte golden and 12 identical leading bytes, this stops at 10 and reports byte 10
    // together with the size failure.
    std::size_t firstDifference = 0;
    while (firstDifference < golden.size() && firstDifference < bytes.size() &&
           golden[firstDifference] == bytes[firstDifference])
        ++firstDifference;
    BOOST_TEST((firstDifference == golden.size() && firstDifference == bytes.size()),
               path.string() << ": first difference at byte " << firstDifference);
}

} // namespace

void checkGoldenBytes(const std::string& fileName, const std::vector<uint8_t>& bytes) {
    compareWithGolden(goldenPath(fileName), bytes);
}

void checkGoldenPicture(const std::string& name, PX_Context& context) {
    const std::filesystem::path pictures(PX_GUI_PICTURES);
    std::filesystem::create_directories(pictures);
    const std::string picture = (pictures / (name + ".png")).string();
    BOOST_TEST(PX_ContextPng::write(context, picture.c_str()));

    // Width, height (little-endian words), then the premultiplied pixels row by row.
    const int32_t w = context.getWidth(), h = context.getHeight();
    // The result holds 8 + 4·w·h bytes: 96 by 48 gives 18440, starting 60 00 00 00 30 00 00 00.
    std::vector<uint8_t> bytes;
    for (int32_t side : {w, h})
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(side >> shift));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const PX_Pixel p = context.getPixel(x, y);
            bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
        }
    }
    compareWithGolden(goldenPath(name + ".rgba"), bytes);
    // The PNG beside the golden is refreshed only when regenerating; the copy in the pictures
    // folder is written on every run.
    if (regenerating())
        std::filesystem::copy_file(picture, goldenPath(name + ".png"),
                                   std::filesystem::copy_options::overwrite_existing);
}

} // namespace GuiKit
