// The product's value formatters in the editor: installs the control registry's initialisation
// callback that hands the product's formatter table (Marlo_AudioMan::registerValueToStrings) to
// every registry made from then on, each entry as a two-text button formatter. Whoever builds the
// product's editors installs it once, before the first editor exists. editor thread only.
#pragma once

namespace PX_ProductFormatters {

void install();

} // namespace PX_ProductFormatters
