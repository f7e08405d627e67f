// Fuzz target of the multi-stage envelope editor's record as presets and host state deliver it:
// the input's first 560 bytes (zero-padded) are the envelope block, handed to an editor bound to a
// 560-byte envelope parameter; every further 4 bytes are an event (kind, x, y, modifiers): press,
// drag, release, double click, a menu command (item from x, value from y), a timer tick with the
// phase meter at a value made of the bytes; the editor is drawn after them. Properties: a record
// the editor cannot edit (segment count outside 1 to 32, loop indexes outside the points or
// crossed) is never changed by events, an editable one stays editable, and nothing reads or writes
// outside the 33 points.
#include "tests/fuzz/FuzzContexts.h"
#include "tests/fuzz/FuzzSupport.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/editors/PX_View_MultiStage.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_Colour.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
constexpr const char* kName = "envelope";
constexpr size_t kRecordBytes = sizeof(PX_EnvelopeRecord);

// An envelope parameter and its phase meter; the block written back is kept.
class EnvelopeBridge : public PX_View_Interface {
public:
    ParameterInfo* getParameterInfo(int32_t index, bool) override {
        return index >= 0 && index < 2 ? &infos[index] : nullptr;
    }
    int32_t getNumParameters(bool) override { return 2; }
    int32_t getNumParameterGroups() override { return 0; }
    const float* getParameterValueAddress(int32_t index) override {
        return index == 0 ? reinterpret_cast<const float*>(block) : index == 1 ? &phase : nullptr;
    }
    void view_setParameter(int32_t index, const float* value) override {
        if (index == 0 && value) std::memcpy(block, value, sizeof block);
        PX_View_Interface::view_setParameter(index, value);
    }
    ParameterInfo infos[2] = {{"MSEG1", "Envelope 1", PX_ComplexType::kEnvelope, 0, 560, 0, ""},
                              {"Phase1", "Phase 1", k_meter, 0, 128, 0, ""}};
    alignas(float) uint8_t block[kRecordBytes] = {};
    float phase = 0.0f;
};

struct Editor {
    Editor() : viewMan(&bridge) {
        viewMan.registerBuiltIns();
        const PX_Rect area{0, 0, 300, 200};
        root = viewMan.createControl("Pane", &area);
        viewMan.registerControl(root, false);
        const PX_Rect editorArea{0, 0, 210, 128};
        envelope = dynamic_cast<PX_View_MultiStage*>(viewMan.createControl("MultiStage", &editorArea));
        root->addControl(envelope, -1, false);
        envelope->setEditMode(false, false);
        envelope->connectParameterPort(envelope->getPort(0), &bridge.infos[0]);
        envelope->connectParameterPort(envelope->getPort(4), &bridge.infos[1]);
        // Every colour slot filled, so that every element is drawn.
        for (int32_t slot = 0; slot < 13; ++slot) {
            char colourName[16];
            std::snprintf(colourName, sizeof colourName, "env%d", slot);
            auto* colour =
                new PX_Colour(&viewMan, colourName, 0x10203080u + static_cast<uint32_t>(slot) * 0x11110000u);
            viewMan.addColour(colour);
            envelope->setColour(colour, slot);
        }
    }
    EnvelopeBridge bridge;
    PX_ViewMan viewMan;
    PX_ViewControl* root = nullptr;
    PX_View_MultiStage* envelope = nullptr;
};

Editor& editor() {
    static Editor* made = new Editor();
    return *made;
}

constexpr int32_t kItems[] = {1, 2, 10, 11, 12, 20, 21, 22, 23, 24, 25, 30, 31, 32};

} // namespace

PX_FUZZ_TARGET(envelope) {
    FuzzSupport::prepareProcess();
    Editor& e = editor();
    PX_View_MultiStage& envelope = *e.envelope;

    std::vector<uint8_t> block(kRecordBytes, 0);
    std::memcpy(block.data(), data, std::min(size, block.size()));
    std::memcpy(e.bridge.block, block.data(), block.size());
    envelope.setParameterValue(0, reinterpret_cast<const float*>(e.bridge.block));
    const PX_EnvelopeRecord delivered = envelope.record();
    const bool editable = delivered.isEditable();
    FuzzSupport::check(std::memcmp(&delivered, block.data(), kRecordBytes) == 0, kName,
                       "the delivered record becomes the editor's");

    for (size_t at = kRecordBytes; at + 4 <= size; at += 4) {
        const PX_Point point{static_cast<float>(data[at + 1]) - 20.0f,
                             static_cast<float>(data[at + 2]) - 40.0f};
        const int32_t modifiers = data[at + 3] & 0x0F;
        switch (data[at] % 6) {
        case 0:
            envelope.mouseDown(point, modifiers);
            break;
        case 1:
            envelope.mouseDrag(point);
            break;
        case 2:
            envelope.mouseUp(point);
            break;
        case 3:
            envelope.mouseDoubleClick(point, modifiers);
            break;
        case 4: {
            PX_MenuItem item;
            item.value = kItems[data[at + 1] % std::size(kItems)] * 65536 + 5;
            item.argument = data[at + 2] - 8;
            envelope.hotPoint = data[at + 3] % 40 - 4;
            envelope.performMenuCommand(point, 0, 1, &item);
            break;
        }
        default: {
            float phase = 0.0f;
            std::memcpy(&phase, data + at, sizeof phase);
            e.bridge.phase = phase;
            envelope.timer();
            break;
        }
        }
        if (editable)
            FuzzSupport::check(envelope.record().isEditable(), kName, "an editable record stays editable");
        else
            FuzzSupport::check(std::memcmp(&envelope.record(), &delivered, kRecordBytes) == 0, kName,
                               "a record that cannot be edited takes no edit");
    }
    static PX_AGG_Context* context = new PX_AGG_Context(220, 140);
    FuzzSupport::resetContext(*context, 220, 140);
    envelope.draw(context);
    return 0;
}
