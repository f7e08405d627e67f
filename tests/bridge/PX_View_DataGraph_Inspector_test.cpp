// A data graph over the product's own spectrum: bound to the module inspector's "Spctrm" of a
// product core that has processed a sine, its spectrum's loudest column lies at the sine's
// frequency on the graph's logarithmic axis.
#include "tests/bridge/BridgeKit.h"

#include "ObjectLibrary/PX_ModuleInsp.h"
#include "PX_View/editors/PX_View_DataGraph.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Plays `seconds` of a sine at -12 dB through the core in blocks of 512 frames.
void playSine(Marlo_AudioMan& core, double rate, double hz, double seconds) {
    PX_ProcessDescription* pd = core.getProcessDescription();
    float left[512], right[512];
    const auto total = static_cast<int32_t>(seconds * rate);
    for (int32_t done = 0; done < total; done += 512) {
        for (int32_t f = 0; f < 512; ++f)
            left[f] = right[f] = 0.25f * static_cast<float>(std::sin(2.0 * M_PI * hz * (done + f) / rate));
        pd->numSamples = 512;
        for (int32_t c = 0; c < PX_ProcessDescription::kMaxChannels; ++c) {
            pd->inputs[c] = c == 0 ? left : c == 1 ? right : nullptr;
            pd->outputs[c] = c == 0 ? left : c == 1 ? right : nullptr;
        }
        pd->tempo = 120.0;
        core.process();
    }
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_DataGraph_Inspector_suite)

BOOST_AUTO_TEST_CASE(the_spectrum_of_a_processed_sine_peaks_at_its_frequency) {
    BridgeKit::Editor editor;
    constexpr double kRate = 48000.0;
    editor.core->getProcessDescription()->setSampleRate(kRate);
    editor.core->reset();
    // "Mode" 0: the spectrum of the last samples the inspector tapped. The product's parameter starts
    // at 1 (the tape's measured response), so the inspector's mode word is set directly.
    auto* inspector = dynamic_cast<PX_ModuleInspector*>(editor.core->findModule("Insp1"));
    BOOST_TEST_REQUIRE(inspector);
    *static_cast<int32_t*>(inspector->getValueCell(PX_ModuleInspector::kMode)) = 0;
    for (const double hz : {250.0, 1000.0, 5000.0}) {
        playSine(*editor.core, kRate, hz, 0.25);
        const PX_Rect area{0, 0, 256, 128};
        auto* graph = new PX_View_DataGraph(editor.viewMan.get(), &area);
        editor.viewMan->registerControl(graph, false);
        const ParameterInfo* spectrum = editor.bridge->findParameter("Insp1", "Spctrm");
        BOOST_TEST_REQUIRE(spectrum);
        graph->connectParameterPort(graph->getPort(PX_View_DataGraph::kSpectrum), spectrum);
        BOOST_TEST_REQUIRE(graph->getPort(PX_View_DataGraph::kSpectrum)->parameter == spectrum);
        graph->updateData();
        BOOST_TEST(graph->dataSource == PX_View_DataGraph::kSourceSpectrum);
        BOOST_TEST(graph->pointCount == 257);
        BOOST_TEST(graph->spectrum.maxFrequency == 20000.0f);
        BOOST_TEST(std::fabs(graph->spectrum.binWidth - static_cast<float>(kRate / 2048.0)) < 1e-3f);

        const float* levels = graph->spectrum.columnLevels;
        const auto loudest = static_cast<int32_t>(std::max_element(levels, levels + 256) - levels);
        // Column x starts at minFrequency x ratio^x.
        const double expected = std::log(hz / graph->spectrum.minFrequency) / std::log(graph->spectrum.ratio);
        BOOST_TEST(std::fabs(loudest - expected) <= 2.0,
                   hz << " Hz: column " << loudest << ", expected " << expected);
        BOOST_TEST(levels[loudest] > graph->usedMinDb(), hz);
        // Far from the tone the level lies well below it.
        const int32_t far = loudest > 128 ? loudest - 60 : loudest + 60;
        BOOST_TEST(levels[far] < levels[loudest] - 20.0f, hz);
    }
}

BOOST_AUTO_TEST_SUITE_END()
