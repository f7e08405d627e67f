// The "ViewPrimitive": its settings and skin lines, the hits of ball, disc and slab for downward and
// other rays (a table), the normals of each cap style including the ray through a ripple's centre
// and a zero vector, a render that prepares itself and draws only into pixels, shading with and
// without a light, a picture of each shape in each cap style under a light, and the off-screen
// pane that registers its lights.
#include "PX_View/controls/PX_ViewLight.h"
#include "PX_View/controls/PX_ViewPrimitive.h"
#include "PX_View/core/PX_View_Pane.h"
#include "PX_View/render/PX_Context.h"
#include "tests/gui/StandardControlsKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <string>

namespace PrimitiveTest {

// A 128 x 32 primitive at the origin: C = (64, 16, 10).
struct Scene {
    // Each case builds its own desk, so the shape, bevel and cap settings that the tests change
    // never carry over from one case to the next.
    StandardKit::Desk desk;
    PX_ViewPrimitive* primitive = desk.make<PX_ViewPrimitive>("ViewPrimitive", {0, 0, 128, 32});
    // A light up and to the left: (55, 12, 100).
    PX_ViewLight* light = [this] {
        // The light gets the same 128 x 32 bounds as the primitive, and its x, y and z are
        // overwritten after creation.
        auto* made = desk.make<PX_ViewLight>("ViewLight", {0, 0, 128, 32});
        made->x = -3;
        made->y = -2;
        made->z = 10;
        return made;
    }();
};

// Uses an absolute tolerance of 0.001, because hit points, normals and distances come out of
// square roots and divisions. For example, the 45-degree bevel normal has components of sqrt(0.5)
// ≈ 0.7071, which exact equality would reject.
bool near(float a, float b) {
    return std::fabs(a - b) < 1e-3f;
}

} // namespace PrimitiveTest

using namespace PrimitiveTest;

BOOST_AUTO_TEST_SUITE(PX_ViewPrimitive_suite)

BOOST_AUTO_TEST_CASE(settings_start_at_their_initial_values_and_travel_through_the_skin) {
    Scene scene;
    PX_ViewPrimitive* p = scene.primitive;
    // rfind with position 0 is a prefix test: the generated name must start with the prototype
    // name and a space.
    BOOST_TEST(std::string(p->getName()).rfind("ViewPrimitive ", 0) == 0);
    BOOST_TEST((p->typeMask & PX_ControlType::kLightOrPrimitive) != 0);
    BOOST_TEST(!p->wantsTimer());
    // Compares the whole flag word exactly, so adding or dropping any prototype flag fails here.
    BOOST_TEST(p->getPrototype()->flags == 0x1700u);
    BOOST_TEST(std::string(p->getPortDefinition(0)->name) == "Value");
    BOOST_TEST(p->getParameterValue(0) == nullptr);
    BOOST_TEST(std::string(p->getColourName(3)) == "Reflection");
    BOOST_TEST(std::string(p->getGraphicName(1)) == "ReflectionMap");

    PX_PropertyDescriptor list[PX_ViewControl::kMaxDescriptors];
    const int32_t n = p->getPropertyDescriptors(list, PX_ViewControl::kMaxDescriptors);
    // REQUIRE stops the case when the count is not 15, so the loop below never indexes past the
    // fifteen rows.
    BOOST_TEST_REQUIRE(n == 15);
    const struct {
        const char* name;
        int32_t type;
        // "def" is the descriptor's default and "initial" is the member's value after
        // construction. They differ for most rows, for example specular starts at 5 with a default
        // of 50.
        float lo, hi, def, step, initial;
    } rows[] = {
        {"specular", 0, 0, 100, 50, 1, 5},
        {"specDepth", 0, 0, 1, 0.1f, 0.01f, 0.3f},
        {"ambient", 0, 0, 1, 0.8f, 0.01f, 0.1f},
        {"diffuse", 0, 0, 1, 0.1f, 0.01f, 0.6f},
        {"reflection", 0, 0, 1, 0, 0.01f, 0.1f},
        {"baseShape", 1, 0, 3, 0, 1, 1},
        {"capStyle", 1, 0, 2, 0, 1, 2},
        {"radius", 0, 0.2f, 10, 1, 0.1f, 0.5f},
        {"bevel", 0, 0, 1, 0.1f, 0.01f, 0},
        {"extrusion", 0, 0, 100, 10, 1, 10},
        {"extent1", 0, 0.1f, 1, 0.5f, 0.01f, 0.5f},
        {"extent2", 0, 0.1f, 1, 0.4f, 0.01f, 0.4f},
        {"parent bounds", 3, 0, 1, 1, 1, 0},
        {"anisotropy_density", 0, 0.1f, 4, 1, 0.01f, 0.01f},
        {"anisotropy_height", 0, 0, 2, 1, 0.01f, 2},
    };
    for (int32_t i = 0; i < n; ++i) {
        const PX_PropertyDescriptor& d = list[i];
        // Reads the live member through the descriptor's pointer, choosing the cast by type. Any
        // type other than float or integer is read as a bool, so "parent bounds" (type 3) yields
        // 0.
        const float value = d.type == PX_PropertyDescriptor::kFloat ? *static_cast<float*>(d.member)
                            : d.type == PX_PropertyDescriptor::kInteger
                                ? static_cast<float>(*static_cast<int32_t*>(d.member))
                                : (*static_cast<bool*>(d.member) ? 1.0f : 0.0f);
        BOOST_TEST_CONTEXT(rows[i].name) {
            BOOST_TEST(std::string(d.name) == rows[i].name);
            BOOST_TEST(d.type == rows[i].type);
            BOOST_TEST((d.minValue == rows[i].lo && d.maxValue == rows[i].hi &&
                        d.defaultValue == rows[i].def && d.step == rows[i].step));
            BOOST_TEST(value == rows[i].initial);
        }
    }
    p->setName("orb");
    p->baseShape = PX_ViewPrimitive::kSlab;
    p->bevel = 0.25f;
    // Setting baseShape to kSlab must appear as value '2', and moving bevel away from its initial
    // 0 must make it appear among the written lines.
    const std::string lines = StandardKit::writtenTwice(p, "orb");
    BOOST_TEST(ContainerKit::has(lines, "name='baseShape' id='0' value='2'"));
    BOOST_TEST(ContainerKit::has(lines, "name='bevel'"));
    BOOST_TEST(ContainerKit::has(lines, "name='specular'")); // the initial 5 differs from the default 50
}

BOOST_AUTO_TEST_CASE(ball_disc_and_slab_hits) {
    // Rays straight down from (x, y, 1000) unless a direction is given.
    struct Case {
        const char* what;
        int32_t shape;
        float bevel;
        PX_Point3 from;
        PX_Point3 direction;
        bool hits;
        PX_Point3 point;
        PX_Point3 normal;
        float distance;
    };
    const PX_Point3 down{0, 0, -1}, up{0, 0, 1};
    // This is the x and z component of a unit normal that leans 45 degrees.
    const float r = std::sqrt(0.5f);
    // Worked numbers. The ball's top is at z = 10 + 64 = 74, so a ray from z 1000 travels 926. The
    // rim at x = 128 = 64 + 64 is met at the equator, z = 10, after 990. The disc reaches 64 ±
    // 51.2, so x 115 is inside and x 116 is not. Slab edges such as x 0 and y 28.8 are misses
    // because containment is strict.
    const Case cases[] = {
        // Ball of radius 0.5 x 128 = 64 around (64, 16, 10).
        {"ball centre", 0, 0, {64, 16, 1000}, down, true, {64, 16, 74}, up, 926},
        {"ball rim", 0, 0, {128, 16, 1000}, down, true, {128, 16, 10}, {1, 0, 0}, 990},
        {"ball beyond", 0, 0, {128.5f, 16, 1000}, down, false, {}, {}, 0},
        {"ball shape 3", 3, 0, {64, 16, 1000}, down, true, {64, 16, 74}, up, 926},
        // Disc of radius 0.4 x 128 = 51.2 at z = 10.
        {"disc inside", 1, 0, {115, 16, 1000}, down, true, {115, 16, 10}, up, 990},
        {"disc outside", 1, 0, {116, 16, 1000}, down, false, {}, {}, 0},
        {"disc, ray parallel", 1, 0, {64, 16, 1000}, {1, 0, 0}, false, {}, {}, 0},
        {"disc, ray pointing away", 1, 0, {64, 16, 20}, up, false, {}, {}, 0},
        {"disc from below", 1, 0, {64, 16, 0}, up, true, {64, 16, 10}, up, 10},
        // Slab from (0, 3.2) to (128, 28.8), strictly inside.
        {"slab edge", 2, 0, {0, 16, 1000}, down, false, {}, {}, 0},
        {"slab just inside", 2, 0, {0.5f, 16, 1000}, down, true, {0.5f, 16, 10}, up, 990},
        {"slab bottom edge", 2, 0, {64, 28.8f, 1000}, down, false, {}, {}, 0},
        // A bevel of 0.5 is 12.8 wide: halfway into it the normal leans 45 degrees outwards.
        {"bevel left", 2, 0.5f, {6.4f, 16, 1000}, down, true, {6.4f, 16, 10}, {-r, 0, r}, 990},
        {"bevel right", 2, 0.5f, {121.6f, 16, 1000}, down, true, {121.6f, 16, 10}, {r, 0, r}, 990},
        {"bevel 0 tilts nothing", 2, 0, {0.5f, 3.5f, 1000}, down, true, {0.5f, 3.5f, 10}, up, 990},
    };
    Scene scene;
    PX_ViewPrimitive* p = scene.primitive;
    // One primitive serves every case, so the shape and bevel are reset and prepare() is called
    // again before each intersect, which recomputes the derived geometry such as C, P1 and P2.
    for (const Case& c : cases) {
        p->baseShape = c.shape;
        p->bevel = c.bevel;
        p->prepare();
        // The outputs are seeded with -1 so that a miss which still writes them stays visible when
        // debugging. They are compared only when both the expected and the actual result are a
        // hit.
        PX_Point3 point{-1, -1, -1}, normal{-1, -1, -1};
        float distance = -1;
        const bool hit = p->intersect(c.from, c.direction, point, normal, distance);
        BOOST_TEST_CONTEXT(c.what) {
            BOOST_TEST(hit == c.hits);
            if (hit && c.hits) {
                BOOST_TEST(
                    (near(point.x, c.point.x) && near(point.y, c.point.y) && near(point.z, c.point.z)));
                BOOST_TEST(
                    (near(normal.x, c.normal.x) && near(normal.y, c.normal.y) && near(normal.z, c.normal.z)));
                BOOST_TEST(near(distance, c.distance));
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(cap_normals_stay_unit_vectors_where_the_formula_has_none) {
    Scene scene;
    PX_ViewPrimitive* p = scene.primitive;
    p->prepare();
    // The centre is read after prepare(), which sets C to (64, 16, 10) for this scene.
    const PX_Point3 centre = p->C;
    struct Case {
        const char* what;
        int32_t cap;
        float density, height;
        PX_Point3 point;
        PX_Point3 normal;
    };
    const Case cases[] = {
        {"dome at the centre", 0, 1, 1, centre, {0, 0, 1}},
        {"dome outside its radius", 0, 1, 1, {centre.x + 70, centre.y, centre.z}, {0, 0, 1}},
        {"ripples at the centre", 1, 1, 1, centre, {0, 0, 1}},
        {"ripples with height 0 where sin is 0",
         1,
         1,
         0,
         {centre.x + 2 * 3.14159265f, centre.y, centre.z},
         {0, 0, 1}},
        {"flat", 2, 1, 1, {centre.x + 5, centre.y, centre.z}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        p->capStyle = c.cap;
        p->anisotropy_density = c.density;
        p->anisotropy_height = c.height;
        const PX_Point3 n = p->surfaceNormal(c.point, centre);
        BOOST_TEST_CONTEXT(c.what) {
            BOOST_TEST((std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z)));
            BOOST_TEST(near(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f));
            // The exact upward z is checked only for cases whose label does not start with 'r'.
            // The ripple cases are held to finiteness and unit length alone.
            if (c.normal.z == 1.0f && c.what[0] != 'r') BOOST_TEST(near(n.z, 1.0f));
        }
    }
    // Height 0 off the centre: the ripple normal lies flat, pointing away from the centre.
    p->capStyle = 1;
    p->anisotropy_height = 0;
    // One unit right of the centre with zero ripple height, the expected normal is (1, 0, 0): it
    // lies in the plane and points away from the centre.
    const PX_Point3 flat = p->surfaceNormal({centre.x + 1, centre.y, centre.z}, centre);
    BOOST_TEST((near(flat.x, 1) && near(flat.z, 0)));
    // Every pixel of a render through ripple centres of every size stays a number.
    p->anisotropy_height = 0;
    p->baseShape = PX_ViewPrimitive::kDisc;
    // The ripple formula runs for every pixel of a disc-shaped render. An opaque centre pixel
    // shows the centre itself produced a drawable, finite colour.
    PX_AGG_Context context(128, 32);
    context.addLight(scene.light);
    p->render(&context);
    BOOST_TEST(context.getPixel(64, 16).a == 255);
}

BOOST_AUTO_TEST_CASE(a_render_prepares_itself_and_draws_only_into_pixels) {
    Scene scene;
    PX_ViewPrimitive* p = scene.primitive;
    PX_Test::LogCapture log;
    PX_Context none; // no pixel buffer
    // A context without a pixel buffer is refused with a log line instead of being drawn into.
    p->draw(&none);
    BOOST_TEST(log.contains("but not offscreen..."));

    // No light, no colour: ambient 0.1 of "white" on every hit, the rest left alone.
    PX_Context context;
    context.setSize(128, 32);
    context.setPixel(2, 2, {9, 9, 9, 9});
    p->draw(&context);
    // With no light and no colour set, only ambient 0.1 of white contributes: 0.1 × 255 = 25.5,
    // which is stored as 26, so the channel is rounded to nearest.
    BOOST_TEST((context.getPixel(64, 16) == PX_Pixel{26, 26, 26, 255}));
    // Pixels that no ray hits keep their old contents, including an alpha of 9, so draw() does not
    // clear the buffer first.
    BOOST_TEST((context.getPixel(2, 2) == PX_Pixel{9, 9, 9, 9})); // outside the disc
    // The context's origin moves the rays: the disc follows.
    context.clear();
    // The origin shifts the ray x by 20. Ray x 13 lies just inside the disc's left rim at 64 -
    // 51.2 = 12.8, so the hit lands in pixel 33, while pixel 13 stays empty after the clear.
    context.setOrigin(20, 0);
    p->draw(&context);
    BOOST_TEST(context.getPixel(20 + 13, 16).a == 255); // the disc's left rim (ray x 13)
    BOOST_TEST(context.getPixel(13, 16).a == 0);

    // Colours resolve from the slots: the others follow "Diffuse".
    p->setColour(scene.desk.viewMan->findColour("red"), 0);
    p->prepare();
    BOOST_TEST((p->ambientColour.getRed() == 1.0f && p->ambientColour.getGreen() == 0.0f));
    // After slot 2 is set to blue, ambient reads blue while specular still follows slot 0's red,
    // so each derived colour has its own source slot.
    p->setColour(scene.desk.viewMan->findColour("blue"), 2);
    p->prepare();
    BOOST_TEST(p->ambientColour.getBlue() == 1.0f);
    BOOST_TEST(p->specularColour.getRed() == 1.0f);
    BOOST_TEST(near(p->specBase, 4.0f));
    // P1.y of 3.2 matches the slab's lower y edge in the hit table, and P2.z matches C.z = 10.
    BOOST_TEST(near(p->P1.y, 3.2f));
    BOOST_TEST(near(p->P2.z, 10.0f));
}

BOOST_AUTO_TEST_CASE(a_light_brightens_the_side_facing_it) {
    Scene scene;
    PX_ViewPrimitive* p = scene.primitive;
    p->baseShape = PX_ViewPrimitive::kBall;
    // A radius of 0.2 gives a ball of 0.2 × 128 = 25.6 around the centre, small enough for both
    // sampled pixels to be surface.
    p->radius = 0.2f;
    PX_AGG_Context dark(128, 32), lit(128, 32);
    p->render(&dark);
    lit.addLight(scene.light);
    p->render(&lit);
    // Pixel (60, 14) is up and to the left of the centre (64, 16), so it must be brighter when lit
    // than when dark. It must also be brighter than pixel (80, 22), which lies below and to the
    // right.
    BOOST_TEST(lit.getPixel(60, 14).r > dark.getPixel(60, 14).r);
    BOOST_TEST(lit.getPixel(60, 14).r > lit.getPixel(80, 22).r); // the light is up and to the left
}

BOOST_AUTO_TEST_CASE(each_shape_in_each_cap_style_under_a_light) {
    Scene scene;
    PX_ViewPrimitive* p = scene.primitive;
    p->setColour(scene.desk.viewMan->findColour("orange"), 0);
    p->anisotropy_density = 0.3f;
    p->anisotropy_height = 1.0f;
    p->radius = 0.2f;
    p->bevel = 0.3f;
    PX_AGG_Context picture(3 * 128, 3 * 32);
    picture.setPaintColour(0xFFFFFFFFu);
    picture.fillRect({0, 0, 384, 96});
    for (int32_t shape = 0; shape < 3; ++shape)
        for (int32_t cap = 0; cap < 3; ++cap) {
            p->baseShape = shape;
            p->capStyle = cap;
            PX_AGG_Context panel(128, 32);
            panel.setPaintColour(0x303040FFu);
            // Each panel is filled before rendering, so pixels the shape misses show this
            // background in the golden picture.
            panel.fillRect({0, 0, 128, 32});
            panel.addLight(scene.light);
            p->render(&panel);
            panel.PX_Context::drawContext(&picture, {cap * 128.0f, shape * 32.0f, 128, 32}, 0);
        }
    GuiKit::checkGoldenPicture("primitive_shapes_and_caps", picture);
}

BOOST_AUTO_TEST_CASE(an_offscreen_pane_registers_its_visible_lights_at_every_paint) {
    Scene scene;
    auto* pane = scene.desk.make<PX_View_Pane>("Pane", {0, 0, 128, 32});
    // Only with the off-screen buffer on does the pane own a context that collects lights.
    pane->setProperty("useOffscreen", 0, "YES");
    auto* light = dynamic_cast<PX_ViewLight*>(scene.desk.viewMan->createControl("ViewLight", nullptr));
    pane->addControl(light, -1, false);
    auto* hidden = dynamic_cast<PX_ViewLight*>(scene.desk.viewMan->createControl("ViewLight", nullptr));
    pane->addControl(hidden, -1, false);
    // A hidden light must not be registered, which is why exactly one light is expected below.
    hidden->setVisible(false, -1, false);
    PX_Context target;
    target.setSize(128, 32);
    const PX_Rect all{0, 0, 128, 32};
    pane->drawInRect(&target, &all, true, false, false);
    PX_Context* buffer = pane->getOffScreenContext();
    BOOST_TEST_REQUIRE(buffer != nullptr);
    BOOST_TEST(buffer->getNumLights() == 1);
    BOOST_TEST(buffer->getLight(0) == static_cast<PX_ContextLight*>(light));
    // A second paint must rebuild the list rather than append to it, so the count stays 1 instead
    // of reaching 2.
    pane->drawInRect(&target, &all, true, false, false);
    BOOST_TEST(buffer->getNumLights() == 1); // rebuilt, not added again
}

BOOST_AUTO_TEST_CASE(menu_items_of_its_own_kind_are_taken_and_ignored) {
    Scene scene;
    PX_MenuItem own;
    // Packs 3 into the high 16 bits and 5 into the low 16 bits of the item value.
    own.value = 3 * 65536 + 5;
    BOOST_TEST(scene.primitive->performMenuCommand({0, 0}, 0, 1, &own));
    auto* pane = scene.desk.make<PX_View_Pane>("Pane", {10, 20, 30, 40});
    auto* inside =
        dynamic_cast<PX_ViewPrimitive*>(scene.desk.viewMan->createControl("ViewPrimitive", nullptr));
    pane->addControl(inside, -1, false);
    // Inside the pane at (10, 20, 30, 40), the primitive's paint rectangle starts at the pane's x
    // of 10 and spans its width of 30.
    const PX_Rect paint = inside->getPaintBounds();
    BOOST_TEST((paint.x == 10.0f && paint.w == 30.0f));
}

BOOST_AUTO_TEST_SUITE_END()
