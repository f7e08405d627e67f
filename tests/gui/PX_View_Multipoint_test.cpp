#include "PX_View/editors/PX_View_Multipoint.h"

#include "PX_View/editors/PX_WaveCompanion.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "tests/gui/ContainerKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using GuiKit::countLines;

// A bridge whose complex parameters hold blocks of their declared size: "Curve" (8196 bytes, or
// the size a test asks for), "Wavetables" (8192), "Select" (0 to 15) and "Mode" (0 to 3) of a
// module "Wave". Every block write is kept.
class WaveBridge : public GuiKit::FakeBridge {
public:
    explicit WaveBridge(int32_t curveBytes = 8196, int32_t sampleBytes = 8192) {
        const int32_t module = addModule("Wave", "Wave Shaper");
        curve = addParameter(
            module, ParameterInfo("Curve", "Curve", 0x204, 0, static_cast<float>(curveBytes), 0, ""));
        tables = addParameter(
            module, ParameterInfo("Tables", "Wavetables", 0x404, 0, static_cast<float>(sampleBytes), 0, ""));
        select = addParameter(module, ParameterInfo("Select", "Select", k_float, 0, 15, 0, ""));
        mode = addParameter(module, ParameterInfo("Mode", "Mode", k_integer, 0, 3, 0, ""));
        blocks[curve].assign(static_cast<std::size_t>(curveBytes + 3) / 4, 0.0f);
        blocks[tables].assign(static_cast<std::size_t>(sampleBytes + 3) / 4, 0.0f);
    }
    const float* getParameterValueAddress(int32_t index) override {
        const auto found = blocks.find(index);
        return found != blocks.end() ? found->second.data()
                                     : GuiKit::FakeBridge::getParameterValueAddress(index);
    }
    void view_setParameter(int32_t index, const float* value) override {
        const auto found = blocks.find(index);
        if (found == blocks.end() || !value) {
            GuiKit::FakeBridge::view_setParameter(index, value);
            return;
        }
        std::memcpy(found->second.data(), value, found->second.size() * 4);
        ++blockWrites[index];
        PX_View_Interface::view_setParameter(index, value);
    }
    std::map<int32_t, std::vector<float>> blocks;
    std::map<int32_t, int32_t> blockWrites;
    int32_t curve = 0, tables = 0, select = 0, mode = 0;
};

// What the editor tells its companion, in order.
class RecordingCompanion : public PX_ViewControl, public PX_WaveCompanion {
public:
    explicit RecordingCompanion(PX_ViewMan* viewManager) : PX_ViewControl(viewManager) {
        init(0, 0, nullptr);
    }
    void markStale(int32_t wave) override { calls.push_back("stale " + std::to_string(wave)); }
    void setSelection(int32_t wave) override { calls.push_back("select " + std::to_string(wave)); }
    int32_t count(const std::string& prefix) const {
        int32_t n = 0;
        for (const std::string& call : calls) n += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    std::vector<std::string> calls;
};

// The polylines, lines and squares a draw makes.
class ShapeRecorder : public ControlKit::RecordingContext {
public:
    void strokePolyline(const PX_Point* points, int32_t count, float, bool) override {
        lines.emplace_back(points, points + count);
    }
    void drawLine(const PX_Point& from, const PX_Point& to, float) override { stems.push_back({from, to}); }
    std::vector<std::vector<PX_Point>> lines;
    std::vector<std::pair<PX_Point, PX_Point>> stems;
};

// An editor 210 x 110 at (0, 0): its plot is (5, 5, 200, 100).
struct WaveDesk : ContainerKit::Desk {
    explicit WaveDesk(int32_t curveBytes = 8196, int32_t sampleBytes = 8192)
        : ContainerKit::Desk(&waveBridge), waveBridge(curveBytes, sampleBytes) {
        open();
        waveBridge.initialize(viewMan.get());
        editor = make<PX_View_Multipoint>("MultiPoint", {0, 0, 210, 110});
        const int32_t numbers[] = {waveBridge.curve, waveBridge.tables, waveBridge.select, waveBridge.mode};
        for (int32_t port = 0; port < 4; ++port)
            editor->connectParameterPort(editor->getPort(port),
                                         waveBridge.getParameterInfo(numbers[port], false));
        PX_View_Multipoint::clearClipboard();
    }
    ~WaveDesk() { viewMan.reset(); }
    void set(int32_t number, float value) { waveBridge.view_setParameter(number, &value); }
    // Delivers a curve record as a preset would.
    void deliver(const PX_MultipointCurve& record) {
        editor->setParameterValue(0, reinterpret_cast<const float*>(&record));
    }
    PX_Point screen(int32_t point) const {
        const PX_MultipointCurve& c = editor->getCurve();
        const int32_t at = editor->currentWave * 32 + point;
        return {5.0f + c.x[at] * 200.0f, 5.0f + (c.level[at] + 1.0f) * 50.0f};
    }
    bool choose(const char* text) {
        for (const auto& item : viewMan->items)
            if (item.text == text) {
                PX_MenuItem record;
                record.value = item.value;
                return editor->performMenuCommand({}, 0, 1, &record);
            }
        BOOST_FAIL(std::string("no menu item ") + text);
        return false;
    }
    float* wave(int32_t w) { return editor->samples + w * 128; }

    WaveBridge waveBridge;
    PX_View_Multipoint* editor = nullptr;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_Multipoint_suite)

// A new editor: "Multipoint %d", four ports, and every wave with 4 points at 0, 0.1, 0.5, 0.9 of
// levels 0, 0.5, 0, -0.5 with straight segments (all curvatures 0).
BOOST_AUTO_TEST_CASE(a_new_editor) {
    WaveDesk desk;
    PX_View_Multipoint* editor = desk.editor;
    BOOST_TEST(std::string(editor->getName()).rfind("Multipoint ", 0) == 0);
    BOOST_TEST(std::string(editor->getPortDefinition(1)->name) == "Wavetables");
    const PX_MultipointCurve& c = editor->getCurve();
    BOOST_TEST(c.count == 4);
    BOOST_TEST(c.x[15 * 32 + 2] == 0.5f);
    BOOST_TEST(c.level[15 * 32 + 3] == -0.5f);
    // Straight segments: halfway between points 1 and 2 lies halfway between their levels.
    BOOST_TEST(editor->curveLevel(0, 0.3f) == 0.25f, boost::test_tools::tolerance(1e-6f));
    BOOST_TEST(editor->curveLevel(0, 0.95f) == -0.25f, boost::test_tools::tolerance(1e-6f));
}

// Records from a preset or a host: a point count outside 1 to 32 or a value that is no number or
// lies far beyond any edit's range is refused with a log line and changes nothing; a block shorter
// than the record leaves the rest. What is taken renders finite waves: a level of -1.7e38 (a
// record a fuzzer found) once overflowed the segment formula into a wave of NaNs.
BOOST_AUTO_TEST_CASE(malformed_records_are_refused) {
    const struct {
        const char* what;
        int32_t count;
        float x;
        float level;
        bool accepted;
    } cases[] = {{"no points", 0, 0.5f, 0.0f, false},
                 {"33 points", 33, 0.5f, 0.0f, false},
                 {"negative", -4, 0.5f, 0.0f, false},
                 {"huge", 1 << 30, 0.5f, 0.0f, false},
                 {"nan", 5, std::nanf(""), 0.0f, false},
                 {"infinite", 5, INFINITY, 0.0f, false},
                 {"level far out", 4, 0.5f, -1.7014118e38f, false},
                 {"level beyond 1000", 4, 0.5f, 1000.5f, false},
                 {"one point", 1, 0.5f, 0.0f, true},
                 {"32 points", 32, 0.5f, 0.0f, true},
                 {"level overshooting", 4, 0.5f, -1.25f, true},
                 {"level at 1000", 4, 0.5f, 1000.0f, true}};
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.what) {
            WaveDesk desk;
            PX_MultipointCurve record = desk.editor->getCurve();
            record.count = c.count;
            record.x[3 * 32 + 1] = c.x;
            record.level[11 * 32] = c.level;
            PX_Test::LogCapture log;
            desk.deliver(record);
            BOOST_TEST((std::memcmp(&desk.editor->getCurve(), &record, sizeof record) == 0) == c.accepted);
            if (!c.accepted) BOOST_TEST(desk.editor->getCurve().count == 4);
            BOOST_TEST(countLines(log, "is refused") == (c.accepted ? 0 : 1));
            PX_AGG_Context context(220, 120);
            desk.editor->draw(&context);
            for (int32_t w : {3, 11}) {
                const float* rendered = desk.editor->renderWave(w);
                BOOST_TEST(std::all_of(rendered, rendered + 256, [](float v) { return std::isfinite(v); }));
            }
        }
    }
    // Samples: a NaN or a value far out is refused; a block of another size is logged and fills
    // only its bytes.
    WaveDesk desk;
    WaveDesk small(8196, 400);
    std::vector<float> block(2048, 0.25f);
    PX_Test::LogCapture log;
    for (float bad : {std::nanf(""), 3e38f}) {
        block[700] = bad;
        desk.editor->setParameterValue(1, block.data());
    }
    BOOST_TEST(desk.wave(5)[60] == 0.0f);
    BOOST_TEST(countLines(log, "wave samples holding no number or one beyond 1000 are refused") == 2);
    std::vector<float> hundred(100, 0.5f);
    small.editor->setParameterValue(1, hundred.data());
    BOOST_TEST(small.wave(0)[99] == 0.5f);
    BOOST_TEST(small.wave(0)[100] == 0.0f);
    BOOST_TEST(countLines(log, "oops... Wavevalues size is 400") == 1);
    small.editor->setParameterValue(1, nullptr);
    BOOST_TEST(countLines(log, "setParameterValue ( int inNumPort, void* inValue ) value NULL") == 1);
}

// "Select" 2.7 edits wave 3 (titled "Wave 4"); in the sample editor the morph runs from wave 2 to
// wave 3 at 70 % and the stems show wave 2. At 15.5 the point editor's morph runs towards wave 0,
// the sample editor's towards wave 15 itself; a value beyond the 16 waves stays within them.
BOOST_AUTO_TEST_CASE(select_picks_and_morphs_waves) {
    WaveDesk desk;
    for (int32_t w = 0; w < 16; ++w) std::fill_n(desk.wave(w), 128, static_cast<float>(w) / 20.0f);
    desk.set(desk.waveBridge.mode, 2.0f);
    desk.editor->colours[3] = desk.colour("line", 0x00FF00FFu);
    desk.editor->colours[4] = desk.colour("text", 0x000000FFu);
    desk.editor->colours[6] = desk.colour("morph", 0xFF0000FFu);
    desk.set(desk.waveBridge.select, 2.7f);
    BOOST_TEST(desk.editor->getCurrentWave() == 3);
    ShapeRecorder calls;
    desk.editor->draw(&calls);
    bool titled = false;
    for (const std::string& call : calls.calls) titled = titled || call.rfind("text 'Wave 4'", 0) == 0;
    BOOST_TEST(titled);
    BOOST_TEST_REQUIRE(calls.lines.size() == 1u);
    const float morph = 0.1f + (0.15f - 0.1f) * 0.7f; // wave 2 (0.1) towards wave 3 (0.15)
    BOOST_TEST(calls.lines[0][0].y == 55.5f - morph * 50.0f, boost::test_tools::tolerance(1e-4f));
    BOOST_TEST_REQUIRE(calls.stems.size() == 128u);
    BOOST_TEST(calls.stems[0].second.y == 55.0f - 0.1f * 50.0f, boost::test_tools::tolerance(1e-4f));

    desk.set(desk.waveBridge.select, 15.5f);
    BOOST_TEST(desk.editor->getCurrentWave() == 15);
    ShapeRecorder samples;
    desk.editor->draw(&samples);
    BOOST_TEST(samples.lines[0][0].y == 55.5f - 0.75f * 50.0f, boost::test_tools::tolerance(1e-4f));
    // The point editor: wave 0 lowered, so the morph halfway from wave 15 shows half of it.
    desk.set(desk.waveBridge.mode, 0.0f);
    PX_MultipointCurve record = desk.editor->getCurve();
    record.level[0] = 1.0f;
    desk.deliver(record);
    ShapeRecorder points;
    desk.editor->draw(&points);
    BOOST_TEST_REQUIRE(!points.lines.empty());
    BOOST_TEST(points.lines[0][0].y == 5.0f + 1.5f * 50.0f, boost::test_tools::tolerance(1e-4f));
    // Beyond the 16 waves.
    desk.editor->colours[2] = desk.colour("dot", 0x0000FFFFu);
    desk.set(desk.waveBridge.select, 15.0f);
    desk.editor->setParameterValue(2, std::vector<float>{40.3f}.data());
    BOOST_TEST(desk.editor->getCurrentWave() == 15);
    PX_AGG_Context context(220, 120);
    desk.editor->draw(&context);
}

// Dragging point 2 right past point 3 exchanges their order; the dragged point stays selected and
// moves once. Point 0 never moves in x.
BOOST_AUTO_TEST_CASE(dragging_points) {
    WaveDesk desk;
    const PX_Point two = desk.screen(2); // x 0.5
    BOOST_TEST(desk.editor->mouseDown(two, 0));
    BOOST_TEST(desk.editor->isSelected(2));
    desk.editor->mouseDrag({two.x + 100.0f, two.y}); // to 1.0, past point 3 at 0.9
    desk.editor->mouseUp({two.x + 100.0f, two.y});
    const PX_MultipointCurve& c = desk.editor->getCurve();
    BOOST_TEST(c.x[2] == 0.9f);
    BOOST_TEST(c.x[3] == 1.0f);
    BOOST_TEST(desk.editor->isSelected(3));
    BOOST_TEST(!desk.editor->isSelected(2));
    BOOST_TEST(desk.waveBridge.blockWrites[desk.waveBridge.curve] >= 1);
    const PX_Point zero = desk.screen(0);
    desk.editor->mouseDown(zero, 0);
    desk.editor->mouseDrag({zero.x + 40.0f, zero.y + 10.0f});
    BOOST_TEST(c.x[0] == 0.0f);
    BOOST_TEST(c.level[0] == 0.2f, boost::test_tools::tolerance(1e-5f));
}

// The point menu's commands: "distribute all" with 5 points, "line up selected" with points 0, 2
// and 4 selected, "all peaks", copy and paste of the waveset.
BOOST_AUTO_TEST_CASE(point_commands) {
    WaveDesk desk;
    desk.editor->insertPoint(0.7f, 0.3f);
    BOOST_TEST(desk.editor->getCurve().count == 5);
    desk.editor->mouseDown({100, 100}, PX_Modifier::kRightButton);
    BOOST_TEST(desk.choose("distribute all"));
    const PX_MultipointCurve& c = desk.editor->getCurve();
    for (int32_t k = 0; k < 5; ++k)
        BOOST_TEST(c.x[k] == static_cast<float>(k) / 5.0f, boost::test_tools::tolerance(1e-6f));
    std::fill(std::begin(desk.editor->selection), std::end(desk.editor->selection), 0);
    for (int32_t p : {0, 2, 4}) desk.editor->selection[p] = 1;
    desk.editor->selectedCount = 3;
    desk.viewMan->items.clear();
    desk.editor->mouseDown({100, 100}, PX_Modifier::kRightButton);
    BOOST_TEST(desk.choose("line up selected"));
    BOOST_TEST(c.level[2] == c.level[0]);
    BOOST_TEST(c.level[4] == c.level[0]);
    BOOST_TEST(desk.choose("peaks selected"));
    BOOST_TEST(c.inCurve[2] == -1.0f);
    BOOST_TEST(c.outCurve[1] == 0.0f);
    BOOST_TEST(desk.choose("copy waveset"));
    BOOST_TEST(PX_View_Multipoint::isClipboardFull());
    desk.editor->removePoint(3);
    desk.viewMan->items.clear();
    desk.editor->mouseDown({100, 100}, PX_Modifier::kRightButton);
    BOOST_TEST(desk.choose("paste waveset"));
    BOOST_TEST(c.count == 5);
}

// Alt with the right button inserts at once (no menu) while fewer than 32 points exist, and removes
// a hit point other than point 0 while more than 4 exist; the other waves keep their shape.
BOOST_AUTO_TEST_CASE(alt_right_inserts_and_removes) {
    WaveDesk desk;
    RecordingCompanion companion(desk.viewMan.get());
    desk.editor->setWaveCompanion(&companion);
    const float before = desk.editor->curveLevel(5, 0.3f);
    BOOST_TEST(!desk.editor->mouseDown({5.0f + 0.3f * 200.0f, 5.0f + 1.8f * 50.0f},
                                       PX_Modifier::kRightButton | PX_Modifier::kAlt));
    BOOST_TEST(desk.viewMan->items.empty());
    const PX_MultipointCurve& c = desk.editor->getCurve();
    BOOST_TEST(c.count == 5);
    BOOST_TEST(c.x[2] == 0.3f, boost::test_tools::tolerance(1e-6f));
    BOOST_TEST(c.level[2] == 0.8f, boost::test_tools::tolerance(1e-5f));
    BOOST_TEST(c.level[5 * 32 + 2] == before, boost::test_tools::tolerance(1e-6f));
    BOOST_TEST(desk.editor->curveLevel(5, 0.2f) == 0.375f, boost::test_tools::tolerance(1e-5f));
    BOOST_TEST(companion.count("stale") == 16);
    while (c.count < 32) desk.editor->insertPoint(0.95f, 0.0f);
    desk.editor->mouseDown({15, 95}, PX_Modifier::kRightButton | PX_Modifier::kAlt);
    BOOST_TEST(c.count == 32);
    BOOST_TEST(!desk.viewMan->items.empty()); // the menu, without "insert point"
    for (const auto& item : desk.viewMan->items) BOOST_TEST(item.text != "insert point");
    // Removal.
    WaveDesk fresh;
    fresh.editor->insertPoint(0.7f, 0.0f);
    fresh.editor->mouseDown(fresh.screen(1), PX_Modifier::kRightButton | PX_Modifier::kAlt);
    BOOST_TEST(fresh.editor->getCurve().count == 4);
    BOOST_TEST(fresh.editor->getCurve().x[1] == 0.5f);
    fresh.editor->mouseDown(fresh.screen(1), PX_Modifier::kRightButton | PX_Modifier::kAlt);
    BOOST_TEST(fresh.editor->getCurve().count == 4);
    // The companion goes before the editor: it lets go first, as a companion control does.
    desk.editor->setWaveCompanion(nullptr);
}

// Copying wave 5 onto wave 2 and wave 2 onto wave 5 works in either mode; moves and distributions
// stay within the 16 waves.
BOOST_AUTO_TEST_CASE(companion_wave_operations) {
    for (float mode : {0.0f, 2.0f}) {
        BOOST_TEST_CONTEXT("mode " << mode) {
            WaveDesk desk;
            desk.set(desk.waveBridge.mode, mode);
            float* levels = const_cast<float*>(desk.editor->getCurve().level);
            levels[5 * 32 + 1] = 0.9f;
            desk.wave(5)[7] = 0.9f;
            desk.editor->copyWave(5, 2);
            desk.editor->copyWave(2, 5);
            const bool samples = mode == 2.0f;
            BOOST_TEST((samples ? desk.wave(2)[7] : levels[2 * 32 + 1]) == 0.9f);
            BOOST_TEST((samples ? levels[2 * 32 + 1] : desk.wave(2)[7]) != 0.9f);
            desk.editor->moveWave(2, 9);
            BOOST_TEST((samples ? desk.wave(8)[7] : levels[8 * 32 + 1]) != 0.9f);
            BOOST_TEST((samples ? desk.wave(9)[7] : levels[9 * 32 + 1]) == 0.9f);
            PX_Test::LogCapture log;
            desk.editor->copyWave(16, 2);
            desk.editor->moveWave(-1, 3);
            desk.editor->distributeWaves(0, 99);
            BOOST_TEST(countLines(log, "no wave") == 3);
        }
    }
    WaveDesk desk;
    desk.set(desk.waveBridge.mode, 2.0f);
    std::fill_n(desk.wave(12), 128, 1.0f);
    desk.editor->distributeWaves(12, 8);
    BOOST_TEST(desk.wave(9)[0] == 0.25f);
    BOOST_TEST(desk.wave(11)[127] == 0.75f);
}

// The companion: told the current wave when attached and when "Select" moves, every wave after a
// record arrives; selectWave moves "Select"; a companion that goes is let go.
BOOST_AUTO_TEST_CASE(the_companion) {
    WaveDesk desk;
    auto* companion = new RecordingCompanion(desk.viewMan.get());
    desk.root->addControl(companion, -1, false);
    desk.editor->setWaveCompanion(companion);
    BOOST_TEST(companion->calls == std::vector<std::string>{"select 0"});
    desk.set(desk.waveBridge.select, 4.2f);
    BOOST_TEST(companion->calls.back() == "select 4");
    PX_MultipointCurve record = desk.editor->getCurve();
    desk.deliver(record);
    BOOST_TEST(companion->count("stale") == 16);
    desk.editor->selectWave(20);
    BOOST_TEST(desk.editor->getCurrentWave() == 15);
    BOOST_TEST(desk.waveBridge.value(desk.waveBridge.select) == 15.0f);
    companion->unlink();
    companion->setDisposed(true);
    delete companion;
    BOOST_TEST(desk.editor->getWaveCompanion() == nullptr);
    desk.deliver(record);
}

// The sample editor: a press writes the pressed sample (alt: 0), a drag fills the gap from the
// last sample; a press outside the plot is taken and changes nothing.
BOOST_AUTO_TEST_CASE(drawing_samples) {
    WaveDesk desk;
    desk.set(desk.waveBridge.mode, 2.0f);
    BOOST_TEST(desk.editor->mouseDown({5.0f + 10.0f * 200.0f / 127.0f + 0.5f, 5.0f}, 0));
    BOOST_TEST(desk.wave(0)[10] == 1.0f);
    desk.editor->mouseDrag({5.0f + 20.5f * 200.0f / 128.0f, 55.0f});
    BOOST_TEST(desk.wave(0)[20] == 0.0f);
    BOOST_TEST(desk.wave(0)[15] == 0.5f, boost::test_tools::tolerance(1e-6f));
    desk.editor->mouseUp({5.0f + 20.5f * 200.0f / 128.0f, 55.0f});
    const std::vector<float> before(desk.wave(0), desk.wave(0) + 128);
    BOOST_TEST(desk.editor->mouseDown({208, 50}, 0));
    BOOST_TEST(std::vector<float>(desk.wave(0), desk.wave(0) + 128) == before);
    desk.editor->mouseDrag({400, 50});
    BOOST_TEST(std::vector<float>(desk.wave(0), desk.wave(0) + 128) == before);
}

// Blur and sharpen keep the peak; maximize maps -0.2 .. 0.6 onto -1 .. 1.
BOOST_AUTO_TEST_CASE(sample_commands) {
    WaveDesk desk;
    desk.set(desk.waveBridge.mode, 2.0f);
    float* wave = desk.wave(0);
    for (int32_t k = 0; k < 128; ++k) wave[k] = k == 64 ? 0.6f : k % 2 ? -0.2f : 0.1f;
    desk.editor->mouseDown({100, 50}, PX_Modifier::kRightButton);
    BOOST_TEST(desk.choose("maximize"));
    BOOST_TEST(wave[64] == 1.0f, boost::test_tools::tolerance(1e-6f));
    BOOST_TEST(wave[1] == -1.0f, boost::test_tools::tolerance(1e-6f));
    for (const char* command : {"blur", "sharpen"}) {
        BOOST_TEST(desk.choose(command));
        float peak = 0.0f;
        for (int32_t k = 0; k < 128; ++k) peak = std::max(peak, std::fabs(wave[k]));
        BOOST_TEST(peak == 1.0f, boost::test_tools::tolerance(1e-5f));
    }
    BOOST_TEST(!PX_View_Multipoint::isClipboardFull());
}

// Previews and renderings: counts held within 1 to 256, waves within 0 to 15, a record with x
// beyond 0 .. 1 stays inside the buffer; the point editor renders the levels negated.
BOOST_AUTO_TEST_CASE(previews) {
    WaveDesk desk;
    const float* rendered = desk.editor->renderWave(0);
    BOOST_TEST(rendered[0] == 0.0f);
    BOOST_TEST(rendered[64] == -0.3125f, boost::test_tools::tolerance(1e-5f)); // x 0.25: level 0.3125
    // Each bin's sample of largest magnitude: near the peaks at x 0.1 (level 0.5) and 0.9 (-0.5).
    const float* preview = desk.editor->getWavePreview(0, 4);
    BOOST_TEST(preview[0] == -0.5f, boost::test_tools::tolerance(0.01f));
    BOOST_TEST(preview[3] == 0.5f, boost::test_tools::tolerance(0.01f));
    for (int32_t count : {0, -3, 256, 1000}) desk.editor->getWavePreview(7, count);
    for (int32_t wave : {-1, 16, 1 << 30}) desk.editor->renderWave(wave);
    PX_MultipointCurve record = desk.editor->getCurve();
    record.x[1] = 5.0f;
    record.x[2] = -3.0f;
    desk.deliver(record);
    desk.editor->renderWave(0);
    desk.editor->getWavePreview(0, 100);
}

// An editor of 10 pixels or less has no plot: presses and drags change nothing.
BOOST_AUTO_TEST_CASE(no_plot_no_edits) {
    WaveDesk desk;
    for (float side : {10.0f, 4.0f, 0.0f}) {
        desk.editor->getBoundsRef() = {0, 0, side, 110};
        BOOST_TEST(!desk.editor->mouseDown({2, 50}, 0));
        desk.editor->mouseDrag({3, 60});
        desk.editor->mouseUp({3, 60});
        PX_AGG_Context context(20, 120);
        desk.editor->draw(&context);
    }
    BOOST_TEST(desk.waveBridge.blockWrites.empty());
}

// A curve parameter larger than the record gets a block of its own size: the record first, the
// rest as last read.
BOOST_AUTO_TEST_CASE(a_larger_parameter_gets_its_whole_block) {
    WaveDesk desk(9000);
    std::vector<float>& block = desk.waveBridge.blocks[desk.waveBridge.curve];
    block.back() = 42.0f;
    desk.editor->insertPoint(0.7f, 0.1f);
    desk.editor->mouseDown({100, 100}, PX_Modifier::kRightButton);
    desk.choose("distribute all");
    BOOST_TEST(desk.waveBridge.blockWrites[desk.waveBridge.curve] == 1);
    BOOST_TEST(block.back() == 42.0f);
    BOOST_TEST(std::memcmp(block.data(), &desk.editor->getCurve(), sizeof(PX_MultipointCurve)) == 0);
}

// What it draws: the point editor with its morph, a selected point and the rubber band, and the
// sample editor with morph and stems.
BOOST_AUTO_TEST_CASE(drawing) {
    WaveDesk desk;
    PX_View_Multipoint* editor = desk.editor;
    const uint32_t colours[] = {0x181C24FFu, 0x606878FFu, 0xE0E0E0FFu, 0x40C0FFFFu,
                                0x303848FFu, 0xFFB040FFu, 0xA04060FFu};
    for (int32_t slot = 0; slot < 7; ++slot)
        editor->setColour(desk.colour(("wave" + std::to_string(slot)).c_str(), colours[slot]), slot);
    PX_MultipointCurve record = editor->getCurve();
    for (int32_t p = 0; p < 4; ++p) {
        record.inCurve[p] = record.outCurve[p] = 1.0f / 3.0f;
        record.level[32 + p] = -record.level[p];
    }
    desk.deliver(record);
    desk.set(desk.waveBridge.select, 0.4f);
    editor->mouseDown({20, 95}, 0);
    editor->mouseDrag({80, 70});
    PX_AGG_Context context(220, 240);
    context.setPaintColour(0xFFFFFFFFu);
    context.fillRect({0, 0, 220, 240});
    editor->draw(&context);
    editor->mouseUp({80, 70});
    for (int32_t w = 0; w < 2; ++w)
        for (int32_t k = 0; k < 128; ++k)
            desk.wave(w)[k] = std::sin(static_cast<float>(k) * 0.049087f * static_cast<float>(w + 1)) * 0.8f;
    desk.set(desk.waveBridge.mode, 2.0f);
    editor->getBoundsRef() = {0, 120, 210, 110};
    editor->draw(&context);
    GuiKit::checkGoldenPicture("multipoint", context);
}

BOOST_AUTO_TEST_SUITE_END()
