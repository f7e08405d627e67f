// The radius dial: the placement of the ball and the meter mark, travel factors, the angle drag
// that wraps, the ball drag held at the ring, the meter thresholds of the timer, the swallowed
// wheel; the maxima of 0 (and a ball as wide as the dial) that used to divide by zero or loop
// without end; the picture.
#include "PX_View/controls/PX_View_RadiusDial.h"
#include "tests/gui/StandardControlKit.h"
#include "tests/gui/StandardControlsKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct DialDesk : KnobKit::Desk {
    DialDesk() {
        angle = add("Angle", k_float, 0, 100, 25);
        radius = add("Radius", k_float, 0, 100, 50);
        angleMeter = add("AngM", k_meter, 0, 100, 0);
        radiusMeter = add("RadM", k_meter, 0, 100, 0);
        flat = add("Flat", k_float, 0, 0, 0);
        start();
        ball = shape<PX_ShapeCirc>({0x2050D0FF, 0x2050D0FF, 0x2050D0FF});
        ball->startAngle0 = ball->startAngle1 = 0;
        ball->arc0 = ball->arc1 = 359.9f;
        ball->innerRadius0 = ball->innerRadius1 = 0;
        ball->outerRadius0 = ball->outerRadius1 = 0.5f;
        ball->setWidth(16);
        ball->setHeight(16);
    }
    PX_View_RadiusDial* dial(PX_Rect rect = {0, 0, 64, 64}) {
        auto* made = make<PX_View_RadiusDial>("RadiusDial", rect);
        bind(made, 0, angle);
        bind(made, 1, radius);
        bind(made, 2, angleMeter);
        bind(made, 3, radiusMeter);
        made->angle = 25;
        made->radius = 50;
        made->setGraphic(ball, 1);
        return made;
    }
    void arrive(int32_t index, float v) { *const_cast<float*>(host.getParameterValueAddress(index)) = v; }
    int32_t angle = 0, radius = 0, angleMeter = 0, radiusMeter = 0, flat = 0;
    PX_ShapeCirc* ball = nullptr;
};

bool near(float a, double b) {
    return std::fabs(a - b) < 1e-3;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_RadiusDial_suite)

BOOST_AUTO_TEST_CASE(travel_factors) {
    for (auto [range, factor] : std::vector<std::pair<float, float>>{
             {400, 4}, {321, 4}, {320, 3}, {200, 3}, {150, 2}, {5, 0.04f}, {10, 0.2f}, {50, 0.4f}, {100, 1}})
        BOOST_TEST(PX_View_RadiusDial::travelFactorOf(range) == factor, range);
}

// Angle 25 of 0..100 at radius 50 puts a 16 x 16 ball 45 degrees clockwise of up, 12 pixels out:
// its rectangle at (32.485, 15.515); angle 0 lies 45 degrees counter-clockwise of up, radius 0
// at the centre. Maxima of 0 (or an angle maximum below 0) place it at the centre.
BOOST_AUTO_TEST_CASE(placement) {
    DialDesk desk;
    PX_View_RadiusDial* dial = desk.dial();
    const PX_Rect at = dial->placement(16, 16, 25, 50);
    BOOST_TEST(near(at.x, 24 + 12 * std::sqrt(0.5)));
    BOOST_TEST(near(at.y, 24 - 12 * std::sqrt(0.5)));
    BOOST_TEST((at.w == 16.0f && at.h == 16.0f));
    const PX_Rect zero = dial->placement(16, 16, 0, 100);
    BOOST_TEST(near(zero.x, 24 - 24 * std::sqrt(0.5)));
    BOOST_TEST(near(zero.y, 24 - 24 * std::sqrt(0.5)));
    BOOST_TEST(near(dial->placement(16, 16, 70, 0).x, 24));
    for (auto [angleMaximum, radiusMaximum] :
         std::vector<std::pair<float, float>>{{0, 100}, {-10, 100}, {100, 0}}) {
        dial->angleMaximum = angleMaximum;
        dial->radiusMaximum = radiusMaximum;
        const PX_Rect centre = dial->placement(16, 16, 25, 50);
        BOOST_TEST((centre.x == 24.0f && centre.y == 24.0f), angleMaximum << " " << radiusMaximum);
    }
}

// An angle drag of 40 pixels up from 90 goes past the maximum and continues from 0 (travel 1);
// downward past 0 it wraps to the top. With an angle maximum of 0 the angle is held to its range
// (it used never to leave the wrap).
BOOST_AUTO_TEST_CASE(angle_drag_wraps) {
    DialDesk desk;
    PX_View_RadiusDial* dial = desk.dial();
    dial->setGraphic(nullptr, 1);
    desk.arrive(desk.angle, 90);
    dial->angle = 90;
    desk.gesture({5, 60}, {{5, 20}});
    BOOST_TEST(desk.host.value(desk.angle) == 10.0f);
    desk.gesture({5, 60}, {{5, 100}});
    BOOST_TEST(desk.host.value(desk.angle) == 90.0f);
    desk.gesture({5, 60}, {{5, 60 + 2 * 1000}});
    BOOST_TEST(desk.host.value(desk.angle) == 90.0f);
    BOOST_TEST(dial->wrapAngle(-250) == 50.0f);
    BOOST_TEST(dial->wrapAngle(100) == 100.0f);
    for (double far : {1e30, -1e30}) {
        const float wrapped = dial->wrapAngle(far);
        BOOST_TEST((wrapped >= 0.0f && wrapped <= 100.0f), far);
    }
    desk.bind(dial, 0, desk.flat);
    BOOST_TEST(dial->wrapAngle(-250) == 0.0f);
    BOOST_TEST(dial->wrapAngle(250) == 0.0f);
}

// Pressing the ball touches the radius and drags both: 100 pixels to the right of the centre keeps
// the radius at its maximum while the angle follows the mouse (37.5, three o'clock). A ball as
// wide as the dial has no travel: the radius sent is 0, not 0 / 0.
BOOST_AUTO_TEST_CASE(ball_drag) {
    DialDesk desk;
    PX_View_RadiusDial* dial = desk.dial();
    desk.host.events.clear();
    const PX_Point press{40.485f, 23.515f};
    BOOST_TEST(dial->mouseDown(press, 0));
    BOOST_TEST(dial->dragMode == PX_View_RadiusDial::kBallDrag);
    BOOST_TEST(desk.host.events.at(0) == "perform Radius 50");
    const PX_Point right{press.x + 100, 32};
    dial->mouseDrag(right);
    dial->mouseUp(right);
    BOOST_TEST(near(desk.host.value(desk.angle), 37.5), desk.host.value(desk.angle));
    BOOST_TEST(desk.host.value(desk.radius) == 100.0f);

    desk.ball->setWidth(64);
    dial->angle = 25;
    dial->radius = 50;
    BOOST_TEST(dial->mouseDown({32, 32}, 0));
    dial->mouseDrag({50, 10});
    BOOST_TEST(desk.host.value(desk.radius) == 0.0f);
    BOOST_TEST(!std::isnan(desk.host.value(desk.angle)));
}

// The timer moves the meter mark only for an angle change above 0.01 or a radius change above
// 1.0. The wheel changes nothing.
BOOST_AUTO_TEST_CASE(meters_and_wheel) {
    DialDesk desk;
    PX_View_RadiusDial* dial = desk.dial();
    for (auto [angle, radius, shownAngle, shownRadius] :
         std::vector<std::tuple<float, float, float, float>>{{0.005f, 0.5f, 0, 0},
                                                             {0.02f, 1.5f, 0.02f, 1.5f},
                                                             {0.025f, 2.4f, 0.02f, 1.5f},
                                                             {50, 80, 50, 80}}) {
        desk.arrive(desk.angleMeter, angle);
        desk.arrive(desk.radiusMeter, radius);
        dial->timer();
        BOOST_TEST(dial->angleMeter == shownAngle);
        BOOST_TEST(dial->radiusMeter == shownRadius);
    }
    desk.host.events.clear();
    desk.viewMan->handleMouseWheel({32, 32}, 0, 3);
    BOOST_TEST(desk.host.events.empty());
    BOOST_TEST(dial->angle == 25.0f);
}

// The dial has no skin lines of its own: the base's read back the same.
BOOST_AUTO_TEST_CASE(skin_lines_round_trip) {
    DialDesk desk;
    PX_View_RadiusDial* dial = desk.dial();
    dial->setName("radial");
    const std::string text = ContainerKit::written(dial);
    BOOST_TEST(
        ContainerKit::has(text, "PARAMETER control='radial' port='RadiusDial AngleMeter' module='Tape'"));
    DialDesk other;
    other.viewMan->parseSkin(text.c_str(), static_cast<int32_t>(text.size()), true);
    auto* read = dynamic_cast<PX_View_RadiusDial*>(other.root->findByName32("radial"));
    BOOST_TEST_REQUIRE(read);
    BOOST_TEST(read->angleMaximum == 100.0f);
    BOOST_TEST(ContainerKit::written(read) == text);
}

// The picture: a grey disc with the meter mark (orange) at angle 50, radius 80 under the ball
// (blue) at angle 25, radius 50.
BOOST_AUTO_TEST_CASE(golden_radius_dial) {
    DialDesk desk;
    PX_View_RadiusDial* dial = desk.dial({8, 8, 64, 64});
    auto* disc = desk.shape<PX_ShapeCirc>({0xD8D8D8FF, 0xD8D8D8FF, 0xD8D8D8FF});
    disc->startAngle0 = disc->startAngle1 = 0;
    disc->arc0 = disc->arc1 = 359.9f;
    disc->innerRadius0 = disc->innerRadius1 = 0;
    disc->outerRadius0 = disc->outerRadius1 = 0.5f;
    auto* mark = desk.shape<PX_ShapeCirc>({0xF08020FF, 0xF08020FF, 0xF08020FF});
    mark->startAngle0 = mark->startAngle1 = 0;
    mark->arc0 = mark->arc1 = 359.9f;
    mark->innerRadius0 = mark->innerRadius1 = 0.25f;
    mark->outerRadius0 = mark->outerRadius1 = 0.5f;
    mark->setWidth(12);
    mark->setHeight(12);
    dial->setGraphic(disc, 0);
    dial->setGraphic(mark, 2);
    desk.arrive(desk.angleMeter, 50);
    desk.arrive(desk.radiusMeter, 80);
    dial->timer();
    StandardKit::picture("radius_dial", 80, 80, {dial});
}

BOOST_AUTO_TEST_SUITE_END()
