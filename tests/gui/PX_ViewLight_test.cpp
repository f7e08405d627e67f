// The "ViewLight": its position around its bounds' centre, the hard and soft shadows a test ball
// casts (a table of intensities at points before and behind it), the faults a skin or a primitive
// can cause (a reported point at the light, a size below 1, a point at the light), the colour
// and softness it prepares, its paint bounds, descriptors and skin lines.
#include "PX_View/controls/PX_ViewLight.h"
#include "PX_View/render/PX_Context.h"
#include "tests/gui/StandardControlsKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <string>

namespace LightTest {

// A sphere standing in for the shaded primitive: a ray that passes within the radius hits at its
// nearest approach moved back to the surface; the signed distance is the approach less the
// radius (negative through the ball). A miss leaves what the caller preset.
class Ball : public PX_ContextPrimitive {
public:
    Ball(PX_Point3 centre, float radius) : c(centre), r(radius) {}
    void prepare() override {}
    bool intersect(const PX_Point3& o, const PX_Point3& d, PX_Point3& point, PX_Point3& normal,
                   float& distance) override {
        const float along = (c.x - o.x) * d.x + (c.y - o.y) * d.y + (c.z - o.z) * d.z;
        const PX_Point3 near{o.x + d.x * along, o.y + d.y * along, o.z + d.z * along};
        const float u = std::sqrt((near.x - c.x) * (near.x - c.x) + (near.y - c.y) * (near.y - c.y) +
                                  (near.z - c.z) * (near.z - c.z));
        if (u > r) return false;
        const float back = std::sqrt(r * r - u * u);
        point = {near.x - d.x * back, near.y - d.y * back, near.z - d.z * back};
        normal = {(point.x - c.x) / r, (point.y - c.y) / r, (point.z - c.z) / r};
        distance = u - r;
        return true;
    }
    PX_Point3 c;
    float r;
};

struct Scene {
    StandardKit::Desk desk;
    PX_ViewLight* light = desk.make<PX_ViewLight>("ViewLight", {0, 0, 128, 32});
    PX_Context context;
    Ball lit{{500, 500, 500}, 1}; // the primitive being lit: never its own occluder
    // The ball of radius 10 around (64, 16, 100), on the z axis before the light at (64, 16, 0).
    Ball occluder{{64, 16, 100}, 10};
    // lightSoft at the point of the primitive being lit.
    struct Answer {
        bool lit;
        float intensity;
        PX_Point3 direction;
    };
    Answer soft(PX_Point3 point) {
        Answer a{false, -1.0f, {}};
        a.lit = light->lightSoft(&context, &lit, point, a.direction, a.intensity);
        return a;
    }
};

} // namespace LightTest

BOOST_AUTO_TEST_SUITE(PX_ViewLight_suite)

using LightTest::Ball;
using LightTest::Scene;

// x = 10 sits 100 pixels right of the bounds' centre (64, 16), -10 100 left; y and z likewise
// (z around 0); made through the registry with its name and kind bit, no ports, one colour slot.
BOOST_AUTO_TEST_CASE(position_is_a_signed_square_around_the_centre) {
    Scene scene;
    PX_ViewLight* light = scene.light;
    BOOST_TEST(std::string(light->getName()).rfind("ViewLight ", 0) == 0);
    BOOST_TEST(light->getNumPorts() == 0);
    BOOST_TEST(std::string(light->getColourName(0)) == "Light");
    BOOST_TEST(light->getGraphic(0) == nullptr);
    const struct {
        float x, y, z, px, py, pz;
    } cases[] = {{10, 0, 0, 164, 16, 0},
                 {-10, 0, 0, -36, 16, 0},
                 {0, -3, 5, 64, 7, 25},
                 {100, 0, -100, 10064, 16, -10000}};
    for (const auto& c : cases) {
        light->x = c.x, light->y = c.y, light->z = c.z;
        const PX_Point3 at = light->position();
        BOOST_TEST((at.x == c.px && at.y == c.py && at.z == c.pz));
    }
}

// The light at (64, 16, 0) and a ball of radius 10 around (64 + offset, 16, 100): points on the z
// axis before the ball (z 50) and behind it (z 200). Size 1 gives hard shadows: behind a ball the
// ray passes through, nothing; size 4 a penumbra: with the ray 9 from the centre the hit lies
// 95.641 along it and the signed distance is -1, so v = (40000 / 9147.2) x (-1 / 16) and the
// intensity 0.5 x (1 + v). A ball the ray misses still darkens a soft point to half (it reports
// the preset point and distance: kept as it always was). Brightness 2 scales every answer. Size 100
// no longer gives an unshadowed point full light (1000 / 100^2 < 1): 0.5 x (1 + 0.1).
BOOST_AUTO_TEST_CASE(hard_and_soft_shadows_of_the_test_occluder) {
    const auto tol = boost::test_tools::tolerance(1e-4f);
    const struct {
        float offset, size, brightness, z;
        bool lit;
        float intensity;
    } cases[] = {
        {0, 1, 1, 50, true, 1.0f},        {0, 1, 1, 200, false, 0.0f},        {9, 1, 1, 200, false, 0.0f},
        {11, 1, 1, 200, true, 1.0f},      {0, 1, 2, 50, true, 2.0f},          {9, 4, 1, 50, true, 1.0f},
        {9, 4, 1, 200, true, 0.3633463f}, {9, 4, 2, 200, true, 0.7266926f},   {0, 4, 1, 200, false, 0.0f},
        {11, 4, 1, 200, true, 0.5f},      {9, 100, 1, 200, true, 0.4997814f}, {9, 100, 1, 50, true, 0.55f},
    };
    for (const auto& c : cases) {
        Scene scene;
        scene.light->size = c.size;
        scene.light->brightness = c.brightness;
        Ball occluder({64 + c.offset, 16, 100}, 10);
        scene.context.addPrimitive(&scene.lit);
        scene.context.addPrimitive(&occluder);
        PX_Point3 direction{9, 9, 9};
        float intensity = -1.0f;
        const bool lit =
            scene.light->lightSoft(&scene.context, &scene.lit, {64, 16, c.z}, direction, intensity);
        BOOST_TEST(lit == c.lit, "offset " << c.offset << " size " << c.size << " z " << c.z);
        if (c.lit || c.size > 1) BOOST_TEST(intensity == c.intensity, tol);
        if (lit) BOOST_TEST((direction.x == 0.0f && direction.y == 0.0f && direction.z == 1.0f));
        // The primitive being lit never shadows itself.
        PX_Point3 hardDirection;
        float hard = -1.0f;
        BOOST_TEST(scene.light->lightHard(&scene.context, &occluder, {64, 16, c.z}, hardDirection, hard));
    }
}

// A primitive that reports a point at the light itself (a miss leaves the preset origin, and the
// light sits there) counts as no occluder: full light, finite. A skin size below 1 counts as 1
// (hard shadows). A point at the light is lit from straight ahead (0, 0, -1).
BOOST_AUTO_TEST_CASE(points_at_the_light_and_small_sizes_stay_finite) {
    {
        Scene scene;
        scene.light->getBoundsRef() = {-64, -16, 128, 32};
        scene.light->size = 4;
        Ball missed({300, 0, 100}, 10);
        scene.context.addPrimitive(&missed);
        PX_Point3 direction;
        float intensity = -1.0f;
        BOOST_TEST(scene.light->lightSoft(&scene.context, &scene.lit, {0, 0, 200}, direction, intensity));
        BOOST_TEST(intensity == 1.0f);
    }
    for (float size : {0.0f, 0.5f, -3.0f}) {
        Scene scene;
        scene.light->size = size;
        scene.context.addPrimitive(&scene.occluder);
        BOOST_TEST(!scene.soft({64, 16, 200}).lit);
        const Scene::Answer before = scene.soft({64, 16, 50});
        BOOST_TEST((before.lit && before.intensity == 1.0f));
    }
    for (float size : {1.0f, 4.0f}) {
        Scene scene;
        scene.light->size = size;
        scene.context.addPrimitive(&scene.occluder);
        const Scene::Answer at = scene.soft({64, 16, 0});
        BOOST_TEST((at.lit && at.intensity == 1.0f));
        BOOST_TEST((at.direction.x == 0.0f && at.direction.y == 0.0f && at.direction.z == -1.0f));
    }
}

// Registering with a context prepares the light: the "Light" slot's colour, else the view
// manager's "white"; softnessFactor 1 / 2^softness (0.5 at 1).
BOOST_AUTO_TEST_CASE(prepare_takes_the_light_colour_or_white) {
    Scene scene;
    scene.light->softness = 3;
    scene.context.addLight(scene.light);
    BOOST_TEST(scene.light->getLightColour().packedRGBA() ==
               scene.desk.viewMan->findColour("white")->packedRGBA());
    BOOST_TEST(scene.light->getSoftnessFactor() == 0.125f);
    PX_Colour* amber = scene.desk.colour("amber", 0xFFAA00FFu);
    scene.light->setColour(amber, 0);
    scene.light->softness = 1;
    scene.light->specularity = 0.25f;
    scene.light->prepareLight();
    BOOST_TEST(scene.light->getLightColour().packedRGBA() == 0xFFAA00FFu);
    BOOST_TEST(scene.light->getSoftnessFactor() == 0.5f);
    BOOST_TEST(scene.light->getSpecularity() == 0.25f);
}

// The paint bounds are the parent's (the whole pane the light shines on), its own without one;
// the light draws nothing.
BOOST_AUTO_TEST_CASE(paint_bounds_are_the_parents) {
    Scene scene;
    const PX_Rect inside = scene.light->getPaintBounds();
    BOOST_TEST((inside.x == 0.0f && inside.w == 600.0f && inside.h == 600.0f));
    PX_ViewLight alone(scene.desk.viewMan.get(), nullptr);
    alone.getBoundsRef() = {5, 6, 7, 8};
    const PX_Rect own = alone.getPaintBounds();
    BOOST_TEST((own.x == 5.0f && own.y == 6.0f && own.w == 7.0f && own.h == 8.0f));
}

// Eight descriptors in order with their ranges and defaults; the changed ones are written as
// PROPERTY lines and read back unchanged.
BOOST_AUTO_TEST_CASE(descriptors_and_skin_lines) {
    Scene scene;
    PX_PropertyDescriptor list[PX_ViewControl::kMaxDescriptors];
    const int32_t n = scene.light->getPropertyDescriptors(list, PX_ViewControl::kMaxDescriptors);
    BOOST_TEST_REQUIRE(n == 8);
    const struct {
        const char* name;
        float lo, hi, def, step;
    } rows[] = {{"x", -100, 100, 0, 1},        {"y", -100, 100, 0, 1},
                {"z", -100, 100, 0, 1},        {"brightness", 0, 100, 1, 0.01f},
                {"fallOff", 0, 1, 1, 0.01f},   {"specularity", 0, 1, 1, 0.01f},
                {"softness", 0, 10, 1, 0.01f}, {"size", 1, 100, 1, 0.01f}};
    for (int32_t i = 0; i < n; ++i) {
        BOOST_TEST(std::string(list[i].name) == rows[i].name);
        BOOST_TEST((list[i].type == PX_PropertyDescriptor::kFloat && list[i].minValue == rows[i].lo &&
                    list[i].maxValue == rows[i].hi && list[i].defaultValue == rows[i].def &&
                    list[i].step == rows[i].step),
                   rows[i].name);
    }
    scene.light->setName("sun");
    scene.light->x = 10;
    scene.light->fallOff = 0.5f;
    scene.light->size = 4;
    const std::string lines = StandardKit::writtenTwice(scene.light, "sun");
    BOOST_TEST(ContainerKit::has(lines, "CONTROL type='ViewLight' name='sun'"));
    BOOST_TEST(ContainerKit::has(lines, "name='x'"));
    BOOST_TEST(ContainerKit::has(lines, "name='fallOff'"));
    BOOST_TEST(ContainerKit::has(lines, "name='size'"));
    BOOST_TEST(!ContainerKit::has(lines, "name='brightness'"));
}

BOOST_AUTO_TEST_SUITE_END()
