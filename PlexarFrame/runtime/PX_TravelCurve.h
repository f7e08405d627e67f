// The travel curve of a parameter's shape (ParameterInfo::shape), computed in double: with
// s = |shape|, a travel x in 0..1 maps to s*x / (s*x + (1 - s)*(1 - x)); a negative shape applies
// it to the distance from the centre on each half. Travel outside 0..1 is held at the ends, a curve
// whose denominator vanishes falls back to the straight line, and the straight shape
// (|shape| = 0.5) gives the travel back exactly. any thread.
#pragma once

namespace PX_TravelCurve {

double apply(double travel, float shape);
// The inverse: the curve of 1 - |shape|, on each half alike.
double invert(double normalized, float shape);

} // namespace PX_TravelCurve
