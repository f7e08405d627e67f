/*
 * Checks graphics through their public behaviour: default sizes and the skin script a graphic
 * writes, names derived from bitmap file names, child lookup and use counts, how a multi-frame
 * graphic picks, turns and cross-fades frames from a value, LED phase changes, the loader
 * broadcast's decode limit, the skin-writing broadcast and property tables read and written as
 * text. RecordingGraphic appends each draw it receives to a shared Call vector that checkCalls
 * compares against, and multi builds the five-frame graphics those tests draw. Host-based tests
 * attach objects with setHost before sending messages and detach them at the end.
 */
#include "PX_Files/PX_FileService.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_ObjectHost.h"
#include "tests/rendering/PropertyGraphic.h"
#include "tests/rendering/RenderingTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using RenderingTest::MemoryFile;
using RenderingTest::PropertyGraphic;

namespace {

// Float fields of recorded calls come from frame arithmetic (angles such as 4.5, alphas such as
// 0.4), so they are compared within this tolerance, not exactly.
const auto tol = boost::test_tools::tolerance(1e-5f);

// One recorded draw: the name of the frame that drew and the value, angle and alpha it received.
struct Call {
    std::string frame;
    float value, angle, alpha;
};

// A graphic that records its draw calls.
struct RecordingGraphic : PX_Graphic {
    // A null frameName leaves the name the base constructor gave, which the naming test reads as
    // "Shape N".
    RecordingGraphic(const char* frameName, std::vector<Call>* calls) : PX_Graphic(nullptr, 0), calls(calls) {
        if (frameName) setName(frameName);
    }
    void draw(PX_Context*, const PX_Rect&, float value, float angle, float alpha, PX_Colour*,
              PX_Colour*) override {
        // A null calls pointer makes drawing a no-op, for tests that only look at structure or
        // names.
        if (calls) calls->push_back({name, value, angle, alpha});
    }
    std::vector<Call>* calls;
};

// Stands in for a PNG bitmap without decoding a file: load only counts, isLoaded turns true after
// the first load, and ensureLoaded calls load every time.
struct TestBitmap : PX_PngGraphic {
    explicit TestBitmap(const char* fileName) : PX_PngGraphic(nullptr, fileName, 0) {}
    void draw(PX_Context*, const PX_Rect&, float, float, float, PX_Colour*, PX_Colour*) override {}
    bool isLoaded() override { return loads > 0; }
    bool ensureLoaded() override { return load(); }
    bool load() override {
        ++loads;
        return true;
    }
    // Number of load calls; the loader broadcast test sums these to count decodes.
    int loads = 0;
};

// Five frames "f0" .. "f4" (added out of order) under a multi-frame graphic of the given name.
std::unique_ptr<PX_MultiFrameGraphic> multi(const char* graphicName, std::vector<Call>* calls) {
    // The frames are added in the order f3, f0, f4, f1, f2 so the tests also check that the
    // graphic sorts them by name, making frame index i the frame "fi".
    auto graphic = std::make_unique<PX_MultiFrameGraphic>(nullptr, 0);
    graphic->setName(graphicName);
    for (const char* frameName : {"f3", "f0", "f4", "f1", "f2"})
        graphic->addChild(new RecordingGraphic(frameName, calls));
    return graphic;
}

void checkCalls(const std::vector<Call>& got, const std::vector<Call>& expected) {
    // Sizes must match before indexing, otherwise expected[i] could read past its end.
    BOOST_TEST_REQUIRE(got.size() == expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        BOOST_TEST_CONTEXT("call " << i) {
            BOOST_TEST(got[i].frame == expected[i].frame);
            BOOST_TEST(got[i].value == expected[i].value, tol);
            BOOST_TEST(got[i].angle == expected[i].angle, tol);
            BOOST_TEST(got[i].alpha == expected[i].alpha, tol);
        }
    }
}

struct RedrawListener : PX_Object {
    // Marked as a view control so that it receives the redraw message the LED graphic sends.
    RedrawListener() { typeMask = kTypeViewControl; }
    void receive(PX_Object*, int32_t message, intptr_t, void* pointer) override {
        // Keeps the pointer argument; the LED test expects it to be the graphic whose phase moved.
        if (message == PX_Graphic::kMessageRedraw) redrawn.push_back(pointer);
    }
    std::vector<void*> redrawn;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_ViewGraphic_suite)

BOOST_AUTO_TEST_CASE(a_default_graphic_and_its_records) {
    RecordingGraphic graphic("Dial", nullptr);
    BOOST_TEST((graphic.getWidth() == 256.0f && graphic.getHeight() == 256.0f));
    BOOST_TEST(graphic.isScalable());
    BOOST_TEST(graphic.getKind() == 0);
    BOOST_TEST(std::string(graphic.getTypeName()) == "no type");
    BOOST_TEST((graphic.getTypeMask() & PX_Object::kTypeGraphic) != 0u);
    BOOST_TEST(!graphic.hasAlpha());
    graphic.setPath(3);
    MemoryFile file;
    graphic.writeScript(&file);
    // The script is a GRAPHIC header followed by one GR_PROPERTY line per base property, sizes
    // with two decimals and the flag as 'yes'.
    BOOST_TEST(file.text == "\n\nGRAPHIC name='Dial' path='3' type='no type'"
                            "\nGR_PROPERTY graphic='Dial' name='width' id='0' value='256.00'"
                            "\nGR_PROPERTY graphic='Dial' name='height' id='0' value='256.00'"
                            "\nGR_PROPERTY graphic='Dial' name='scalable' id='0' value='yes'");

    // Here "YES" clears the flag; compare the glow flag below, which accepts "YES".
    graphic.setProperty("scalable", 0, "YES"); // only lower case sets it
    BOOST_TEST(!graphic.isScalable());
    graphic.setProperty("scalable", 0, "yes");
    BOOST_TEST(graphic.isScalable());
    graphic.setProperty("width", 0, "12.5");
    // Both the negative height and the non-numeric one are refused, so the height stays 256.
    graphic.setProperty("height", 0, "-3");
    graphic.setProperty("height", 0, "tall");
    BOOST_TEST((graphic.getWidth() == 12.5f && graphic.getHeight() == 256.0f));
    // Writing to a null file must simply do nothing.
    graphic.writeScript(nullptr);
}

BOOST_AUTO_TEST_CASE(graphics_are_named_shapes_and_bitmaps_by_their_file) {
    std::vector<Call> calls;
    RecordingGraphic first("x", &calls);
    // Unnamed graphics take a counter number; later graphics count on from it, which the long-name
    // check relies on.
    auto shape = std::make_unique<RecordingGraphic>(nullptr, &calls); // keeps its counted name
    const std::string shapeName = shape->getName();
    BOOST_TEST(shapeName.rfind("Shape ", 0) == 0u);

    TestBitmap knob("knob.png");
    TestBitmap tiny("a.pn");
    // A file name's last four characters are dropped for the name: "knob.png" gives "knob", while
    // the four-character "a.pn" stays whole.
    TestBitmap exact("abcdefghijklmnopqrstuvwxyz1234"); // 30 characters: shortened by 4
    TestBitmap longName("a_rather_long_file_name_for_a_knob.png");
    BOOST_TEST(std::string(knob.getName()) == "knob");
    BOOST_TEST(std::string(tiny.getName()) == "a.pn");
    BOOST_TEST(std::string(exact.getName()) == "abcdefghijklmnopqrstuvwxyz");
    // knob, tiny, exact and longName are constructed in that order after the shape, so if the
    // shape is "Shape 17" the long name's fallback is "png 21".
    const int32_t numberOfLong = std::stoi(shapeName.substr(6)) + 4; // the 4th graphic after the shape
    BOOST_TEST(std::string(longName.getName()) == "png " + std::to_string(numberOfLong));
    BOOST_TEST(std::string(longName.getFileName()) == "a_rather_long_file_name_for_a_knob.png");
    BOOST_TEST((knob.getKind() == 1 && knob.getNumFrames() == 1));
    BOOST_TEST(std::string(knob.getTypeName()) == "png");

    // The image scan checks a name before it makes the graphic; the constructor asserts.
    PX_Test::LogCapture log;
    // 254 characters fit and 255 do not, consistent with the assert text below for a 256-byte name
    // buffer.
    const std::string fits(254, 'a'), tooLong(255, 'a');
    BOOST_TEST(PX_PngGraphic::fileNameFits(fits.c_str()));
    BOOST_TEST(!PX_PngGraphic::fileNameFits(tooLong.c_str()));
    BOOST_TEST(!PX_PngGraphic::fileNameFits(nullptr));
    BOOST_TEST(log.contains("skipped an image"));
    // The failed constructor assert surfaces as a thrown const char*, so the oversized name is
    // never stored.
    BOOST_CHECK_THROW(TestBitmap{tooLong.c_str()}, const char*);
    BOOST_TEST(log.contains("strlen(pngFileName) < sizeof(fileName) - 1"));
}

BOOST_AUTO_TEST_CASE(children_search_and_use) {
    std::vector<Call> calls;
    RecordingGraphic root("root", &calls);
    PX_Test::LogCapture log;
    PX_Tree stranger;
    // The stack object is refused, so root never takes it as a child.
    root.addChild(&stranger); // not a graphic: refused, left with the caller
    BOOST_TEST(log.contains("TROUBLE in PX_Graphic::add!"));
    BOOST_TEST(root.firstChild == nullptr);
    auto* child = new RecordingGraphic("knob", &calls);
    root.addChild(child);
    auto* themed = new RecordingGraphic("knob", &calls);
    // Two children share a name; findGraphic returns the first, child.
    child->appendSibling(themed);
    BOOST_TEST(root.findGraphic("knob", 0) == child);
    BOOST_TEST(root.findGraphic("missing", 0) == nullptr);

    root.acquire(1);
    root.acquire(1);
    BOOST_TEST(root.getUseCount() == 2);
    // Root counts both uses, but its children are acquired only on root's first use, from 0 to 1.
    BOOST_TEST(child->getUseCount() == 1); // acquired once, with the first use
    BOOST_TEST(!root.reload());

    TestBitmap a("a.png"), b("b.png");
    // Both bitmaps live on the stack; b is unlinked again before they are destroyed.
    a.appendSibling(&b);
    BOOST_TEST(a.findByFileName("b.png") == &b);
    BOOST_TEST(a.findByFileName("c.png") == nullptr);
    b.unlink();
}

BOOST_AUTO_TEST_CASE(frames_stay_in_name_order) {
    PX_MultiFrameGraphic graphic(nullptr, 0);
    // The duplicate "b" is kept, giving four frames.
    for (const char* frameName : {"b", "a", "c", "b"})
        graphic.addChild(new RecordingGraphic(frameName, nullptr));
    BOOST_TEST(graphic.getNumFrames() == 4);
    std::string order;
    for (PX_Tree* f = graphic.firstChild; f; f = f->next) order += f->getName();
    BOOST_TEST(order == "abbc");
    // Indexes follow the sorted order a, b, b, c; a missing name gives -1.
    BOOST_TEST(graphic.findFrame("c") == 3);
    BOOST_TEST(graphic.findFrame("z") == -1);
    char buffer[PX_GuiObject::kNameSize];
    // An index past the end yields the last frame's name, and a graphic with no frames an empty
    // string.
    graphic.getFrameName(9, buffer);
    BOOST_TEST(std::string(buffer) == "c");
    graphic.getFrameName(0, buffer);
    BOOST_TEST(std::string(buffer) == "a");
    PX_MultiFrameGraphic empty(nullptr, 0);
    empty.getFrameName(0, buffer);
    BOOST_TEST(std::string(buffer).empty());
    BOOST_TEST(std::string(empty.getTypeName()) == "multi");

    // Using it takes the first frame's size.
    auto* first = dynamic_cast<PX_Graphic*>(graphic.firstChild);
    // The first child after sorting is "a"; acquiring the graphic copies this frame's size to it.
    first->setWidth(40);
    first->setHeight(30);
    graphic.acquire(1);
    BOOST_TEST((graphic.getWidth() == 40.0f && graphic.getHeight() == 30.0f));
}

BOOST_AUTO_TEST_CASE(the_value_chooses_the_frame) {
    std::vector<Call> calls;
    auto graphic = multi("meter", &calls);
    BOOST_TEST(graphic->getRotationSpan() == 0.0f);
    // The frame index is trunc(4 × value + 0.5) over five frames: 0.9 gives 4.1 and f4, 1.5 gives
    // 6 and no frame, -0.5 gives -1 and falls back to f0.
    const struct {
        float value;
        std::vector<Call> expected;
    } cases[] = {
        {0.6f, {{"f2", 0.6f, 0, 1}}}, // trunc(4 x 0.6 + 0.5) = 2
        {0.0f, {{"f0", 0, 0, 1}}},      {1.0f, {{"f4", 1, 0, 1}}},
        {0.9f, {{"f4", 0.9f, 0, 1}}},   {1.5f, {}}, // past the last frame: nothing
        {-0.5f, {{"f0", -0.5f, 0, 1}}},             // a negative index: the first frame
    };
    for (const auto& c : cases) {
        calls.clear();
        graphic->draw(nullptr, {}, c.value, 0, 1, nullptr, nullptr);
        BOOST_TEST_CONTEXT("value " << c.value) {
            checkCalls(calls, c.expected);
        }
    }
    PX_MultiFrameGraphic none(nullptr, 0);
    // An empty multi-frame graphic must ignore draws.
    none.draw(nullptr, {}, 0.5f, 0, 1, nullptr, nullptr); // no frames: nothing, no crash
}

// "_rot30": two neighbouring frames turn towards each other and cross-fade.
BOOST_AUTO_TEST_CASE(a_rotation_span_turns_and_cross_fades_two_frames) {
    std::vector<Call> calls;
    // The name suffix "_rot30" sets a 30-degree span.
    auto graphic = multi("needle_rot30", &calls);
    BOOST_TEST(graphic->getRotationSpan() == 30.0f);
    BOOST_TEST(!graphic->isLed());
    graphic->draw(nullptr, {}, 0.6f, 0, 1, nullptr, nullptr);
    // 4 × 0.6 = 2.4 lies 0.4 of the way from f2 to f3: f2 turns -0.4 × 7.5 = -3 and f3 0.6 × 7.5 =
    // 4.5 degrees (7.5 being 30 over four steps), and f3 fades in at alpha 0.4.
    checkCalls(calls, {{"f2", 0.6f, -3.0f, 1.0f}, {"f3", 0.6f, 4.5f, 0.4f}});
    calls.clear();
    graphic->draw(nullptr, {}, 1.0f, 0, 1, nullptr, nullptr); // exactly 1: one frame, unturned
    checkCalls(calls, {{"f4", 1, 0, 1}});

    PX_MultiFrameGraphic both(nullptr, 0);
    // "_LED" stands before "_rot", so it is not seen, yet the span 20 is read.
    both.setName("x_LED_rot20"); // "_LED" is sought only from "_rot" on
    BOOST_TEST(both.getRotationSpan() == 20.0f);
    BOOST_TEST(!both.isLed());
    PX_MultiFrameGraphic led(nullptr, 0);
    led.setName("x_rot20_LED");
    BOOST_TEST(led.isLed());
    PX_MultiFrameGraphic plainLed(nullptr, 0);
    plainLed.setName("lamp_LED");
    BOOST_TEST((plainLed.isLed() && plainLed.getRotationSpan() == 0.0f));
}

// An LED graphic cross-fades by its phase with the value as alpha, and asks the controls showing
// it to redraw when its phase moves.
BOOST_AUTO_TEST_CASE(an_led_graphic_follows_its_phase) {
    std::vector<Call> calls;
    auto graphic = multi("lamp_LED", &calls);
    PX_ObjectHost host(8);
    RedrawListener listener;
    listener.setHost(&host);
    // Both objects share a host, so the phase change's redraw message reaches the listener.
    graphic->setHost(&host);
    graphic->setAnimationPhase(0.6f);
    BOOST_TEST(graphic->getAnimationPhase() == 0.6f);
    BOOST_TEST_REQUIRE(listener.redrawn.size() == 1u);
    BOOST_TEST(listener.redrawn[0] == graphic.get());
    graphic->draw(nullptr, {}, 0.5f, 0, 1, nullptr, nullptr);
    // Phase 0.6 is 2.4 frames: f2 takes the value 0.5 as alpha and f3 0.5 × 0.4 = 0.2, each drawn
    // with value 1.
    checkCalls(calls, {{"f2", 1, 0, 0.5f}, {"f3", 1, 0, 0.2f}});
    // Hosts are detached before the listener and graphic are destroyed.
    graphic->setHost(nullptr);
    listener.setHost(nullptr);
}

// Each loader broadcast decodes at most ten bitmaps, and only those in use.
BOOST_AUTO_TEST_CASE(ten_decodes_per_loader_broadcast) {
    PX_ObjectHost host(16);
    std::vector<std::unique_ptr<TestBitmap>> bitmaps;
    for (int i = 0; i < 12; ++i) {
        bitmaps.push_back(std::make_unique<TestBitmap>(("image" + std::to_string(i) + ".png").c_str()));
        bitmaps.back()->setHost(&host);
        if (i < 11) bitmaps.back()->acquire(1); // the last one is not used
    }
    int32_t counter = 0;
    // The counter travels as the integer argument; each decode adds one and stops the broadcast's
    // decoding at ten.
    host.broadcast(nullptr, PX_Object::kTypeGraphic, PX_Graphic::kMessageLoad,
                   reinterpret_cast<intptr_t>(&counter), nullptr);
    BOOST_TEST(counter == 10);
    int loaded = 0;
    for (const auto& b : bitmaps) loaded += b->loads;
    BOOST_TEST(loaded == 10);
    // The eleventh used bitmap is the one left for the second broadcast.
    BOOST_TEST(bitmaps[10]->loads == 0);
    counter = 0;
    host.broadcast(nullptr, PX_Object::kTypeGraphic, PX_Graphic::kMessageLoad,
                   reinterpret_cast<intptr_t>(&counter), nullptr);
    BOOST_TEST(counter == 1);
    BOOST_TEST(bitmaps[10]->loads == 1);
    // The unused bitmap is never decoded, however many broadcasts follow.
    BOOST_TEST(bitmaps[11]->loads == 0);
    for (const auto& b : bitmaps) b->setHost(nullptr);
}

// The skin-writing broadcast: unused bitmaps and animations ignore it; a bitmap writes nothing.
BOOST_AUTO_TEST_CASE(skin_writing_reaches_graphics_in_use) {
    MemoryFile file;
    // Cast to the PX_VirtualFile base before becoming an integer, so the receiver converts it back
    // to that type.
    const intptr_t argument = reinterpret_cast<intptr_t>(static_cast<PX_VirtualFile*>(&file));
    auto animation = multi("anim", nullptr);
    // An animation not yet in use writes nothing.
    animation->receive(nullptr, PX_Graphic::kMessageWriteSkin, argument, nullptr);
    BOOST_TEST(file.text.empty());
    animation->acquire(1);
    animation->receive(nullptr, PX_Graphic::kMessageWriteSkin, argument, nullptr);
    // rfind at position 0 tests that the text starts with the header.
    BOOST_TEST(file.text.rfind("\n\nGRAPHIC name='anim' path='0' type='multi'", 0) == 0u);
    file.text.clear();
    TestBitmap bitmap("knob.png");
    bitmap.acquire(1);
    bitmap.receive(nullptr, PX_Graphic::kMessageWriteSkin, argument, nullptr);
    BOOST_TEST(file.text.empty());
}

BOOST_AUTO_TEST_CASE(property_tables_are_written_and_read_back) {
    PropertyGraphic graphic;
    MemoryFile file;
    PX_Test::LogCapture log;
    graphic.writeScript(&file);
    const std::string head = "\n\nGRAPHIC name='Props' path='0' type='no type'"
                             "\nGR_PROPERTY graphic='Props' name='width' id='0' value='256.00'"
                             "\nGR_PROPERTY graphic='Props' name='height' id='0' value='256.00'"
                             "\nGR_PROPERTY graphic='Props' name='scalable' id='0' value='yes'";
    // With each numeric property at its table default, only the text property follows the base
    // three.
    BOOST_TEST(file.text == head + "\nGR_PROPERTY graphic='Props' name='label' id='0' value='knob'");
    BOOST_TEST(log.contains("3 text Property label"));

    graphic.setProperty("level", 0, "0.75");
    graphic.setProperty("mode", 0, "hard");
    graphic.setProperty("count", 0, "7");
    // The label buffer holds 8 bytes, so 7 characters plus the terminator survive.
    graphic.setProperty("label", 0, "a very long label"); // cut to the member
    // The flag written back after "no" is 'NO', in upper case.
    graphic.setProperty("glow", 0, "no");
    graphic.setProperty("fine", 0, "0.12345");
    BOOST_TEST(std::string(graphic.label) == "a very ");
    BOOST_TEST(log.contains("label cut to 7 characters"));
    file.text.clear();
    graphic.writeScript(&file);
    BOOST_TEST(file.text == head + "\nGR_PROPERTY graphic='Props' name='level' id='0' value='0.75'"
                                   "\nGR_PROPERTY graphic='Props' name='mode' id='0' value='hard'"
                                   "\nGR_PROPERTY graphic='Props' name='count' id='0' value='7'"
                                   "\nGR_PROPERTY graphic='Props' name='label' id='0' value='a very '"
                                   "\nGR_PROPERTY graphic='Props' name='glow' id='0' value='NO'"
                                   "\nGR_PROPERTY graphic='Props' name='fine' id='0' value='0.12345'");

    // A text that matches no choice sets the integer back to 0.
    graphic.setProperty("mode", 0, "unknown"); // not a choice: the default
    BOOST_TEST(graphic.mode == 0);
    // A value past the choice names cannot be looked up, so it is written as its number.
    graphic.mode = 9; // beyond the choices: written as the number
    file.text.clear();
    graphic.writeScript(&file);
    BOOST_TEST(file.text.find("name='mode' id='0' value='9'") != std::string::npos);
    graphic.setProperty("glow", 0, "YES");
    BOOST_TEST(graphic.glow);
    // A null name or a null value changes nothing; count stays 7.
    graphic.setProperty(nullptr, 0, "1");
    graphic.setProperty("count", 0, nullptr);
    BOOST_TEST(graphic.count == 7);
}

BOOST_AUTO_TEST_SUITE_END()
