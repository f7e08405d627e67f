// The view manager's start-up (initialize), the message pane shown in place of a skin that cannot
// be loaded, the reset of the control tree, and the image loader's work. The loader has no thread:
// every view manager does its own loading from its own 25 ms tick (runLoaderStep), so message 99
// never crosses threads and a second editor loads its images as the first one does. editor
// thread only.
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_FontControl.h"
#include "PX_View/core/PX_RootView.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_Pane.h"
#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "Presets/PresetFilters.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Module name under which initialize opens the full preset list and later sets the current preset
// folder again.
constexpr const char* kPresets = "Presets";
// Size of the message pane, matching the bounds of MsgPane in kMessagePaneText; loadMessagePane
// centres with these numbers, so both must change together.
constexpr float kMessagePaneWidth = 600.0f;
constexpr float kMessagePaneHeight = 400.0f;
// Font size given to each label of the message pane that is a font control.
constexpr float kMessageFontSize = 20.0f;
// Text for the Message2 label, the lowest of the three 100-high bands (Message3 at 0, Message at
// 100, Message2 at 200).
constexpr const char* kSupportLine = "Please reinstall Marlo or contact navo support.";

// Row names, parallel with kGuiSizeFactors row by row; applyInitialScale compares the
// DefaultUISize preference with them whole, so "100%" selects row 3 and factor 1.0.
constexpr char kGuiSizeNames[PX_ViewMan::kNumGuiSizes][32] = {"70%",  "80%",  "90%",  "100%", "110%",
                                                              "120%", "130%", "140%", "150%", "160%",
                                                              "170%", "180%", "190%", "200%"};
// The factor for each row; applyInitialScale maps a nonzero GScale value v to row trunc(v + 3), so
// GScale 2 gives row 5 and 1.2, and GScale 10 gives row 13 and 2.0.
constexpr float kGuiSizeFactors[PX_ViewMan::kNumGuiSizes] = {0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f,
                                                             1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2.0f};
// Gamma choices by index; initialize passes the index whose name equals the "Graphics Gamma"
// preference to setGraphicsGamma, with "neutral" (index 2) stored as the default.
constexpr char kGammaNames[PX_ViewMan::kNumGammaChoices][32] = {"brighter", "bright", "neutral", "dark",
                                                                "darker"};

// The message pane: three labels on a grey pane of 600 x 400 below the root view.
constexpr char kMessagePaneText[] =
    "COLOUR name='defaultBackground' rgba='c0c0c0ff'\n"
    "COLOUR name='defaultBorder' rgba='000000ff'\n"
    "COLOUR name='defaultText' rgba='000000ff'\n"
    "CONTROL type='Pane' name='MsgPane' bounds='0.00 0.00 600.00 400.00' parent='root' layerMask='ffffffff'\n"
    "PROPERTY control='MsgPane' name='colours' id='0' value='defaultBackground'\n"
    "PROPERTY control='MsgPane' name='colours' id='1' value='defaultBorder'\n"
    "PROPERTY control='MsgPane' name='colours' id='2' value='none'\n"
    "PROPERTY control='MsgPane' name='colours' id='3' value='none'\n"
    "PROPERTY control='MsgPane' name='layer' id='0' value='Layer 1'\n"
    "CONTROL type='Label' name='Message3' bounds='0.00 0.00 600.00 100.00' parent='MsgPane' "
    "layerMask='ffffffff'\n"
    "CONTROL type='Label' name='Message' bounds='0.00 100.00 600.00 100.00' parent='MsgPane' "
    "layerMask='ffffffff'\n"
    "CONTROL type='Label' name='Message2' bounds='0.00 200.00 600.00 100.00' parent='MsgPane' "
    "layerMask='ffffffff'\n";

// A null start gives null, and a found object that is not a PX_ViewControl also gives null through
// the dynamic_cast.
PX_ViewControl* findControl(PX_ViewControl* from, const char* controlName) {
    return from ? dynamic_cast<PX_ViewControl*>(from->findByName32(controlName)) : nullptr;
}

} // namespace

//--- tables ----------------------------------------------------------------------------------------

const char* PX_ViewMan::getGuiSizeName(int32_t row) {
    // A row outside 0..kNumGuiSizes-1 gives nullptr, so callers must check before printing or
    // comparing.
    return row >= 0 && row < kNumGuiSizes ? kGuiSizeNames[row] : nullptr;
}

float PX_ViewMan::getGuiSizeFactor(int32_t row) {
    // A row out of range yields 1.0, the unscaled factor, rather than a marker value.
    return row >= 0 && row < kNumGuiSizes ? kGuiSizeFactors[row] : 1.0f;
}

const char* PX_ViewMan::getGammaName(int32_t index) {
    // An index outside the table gives nullptr.
    return index >= 0 && index < kNumGammaChoices ? kGammaNames[index] : nullptr;
}

//--- start-up --------------------------------------------------------------------------------------

void PX_ViewMan::initialize(PX_Rect* bounds) {
    // An exception from any step lands in the catch below and is only logged; the remaining steps
    // are skipped, so the image loader is not armed and the tree stays as far as it was built.
    try {
        // Prints a timing line whose one format argument is secondsSinceStart().
        const auto timing = [this](const char* format) { PX_STD::print(format, secondsSinceStart()); };
        PX_STD::print("PX_ViewMan::initialize");
        countEditor();
        if (viewInterface) {
            // The bridge keeps this view manager and builds its tables before any control binds.
            if (viewInterface->getViewMan() != this) viewInterface->initialize(this);
            viewInterface->openModulePresetList(kPresets, kPresetSelectorAll);
        }
        registerBuiltIns();
        // Read once: with several editors open only the first one loads preferences from the file,
        // here and again after the skin.
        const bool onlyEditor = getNumInstances() == 1;
        initPreferences();
        if (onlyEditor) loadPreferences();

        // Stored as "neutral" when absent; a stored name that matches no entry leaves the gamma as
        // it is, and a null result skips the loop.
        const char* gamma = getTextPreference("AllViews", "Graphics Gamma", 0, "neutral", 1);
        for (int32_t i = 0; gamma && i < kNumGammaChoices; ++i)
            if (std::strcmp(gamma, kGammaNames[i]) == 0) setGraphicsGamma(i);
        // Set before the skin loads because fitEditorToSkin multiplies the skin size by scale.
        applyInitialScale();

        timing("PX_ViewMan::initialize before scanImages %f");
        // The base image folder is scanned as theme 0; scanThemes numbers theme images from 1.
        scanImages(folders[kFolderImages].c_str(), 0);
        timing("PX_ViewMan::initialize after scanImages %f");
        timing("PX_ViewMan::initialize before scanThemes %f");
        scanThemes();
        timing("PX_ViewMan::initialize after scanThemes %f");

        // Without bounds the pane starts from a default-constructed rectangle.
        const PX_Rect editor = bounds ? *bounds : PX_Rect{};
        auto* pane = new PX_View_Pane(this, &editor);
        pane->setName("editRootControl");
        pane->setFlags(pane->getFlags(), false);
        pane->setColour(nullptr, 0);
        registerControl(pane, false);
        // resetControlTree hangs the root view on rootPane, so this must be set before it runs.
        rootPane = pane;

        const std::string scriptsFolder = folders[kFolderScripts];
        // A designer editor makes the skin editable, runs the editor setup script (EditorSetup.txt
        // in the scripts folder unless a path was set) and hides the pane's first child.
        if (designer) {
            skinEditable = true;
            editMode = true;
            if (folders[kFolderEditorSetup].empty())
                folders[kFolderEditorSetup] = inScriptsFolder("EditorSetup.txt");
            const std::string editorSetup = folders[kFolderEditorSetup];
            loadScript(editorSetup.c_str(), nullptr, false);
            pane->setVisible(true, -1, true);
            if (auto* first = dynamic_cast<PX_ViewControl*>(pane->firstChild))
                first->setVisible(false, -1, true);
        }
        // Default script paths fill only empty entries, so paths already set are kept.
        if (folders[kFolderPreferencesMenu].empty())
            folders[kFolderPreferencesMenu] = inScriptsFolder("PreferencesMenu.txt");
        if (folders[kFolderInject].empty()) folders[kFolderInject] = inScriptsFolder("Inject.txt");
        if (folders[kFolderSkin].empty()) folders[kFolderSkin] = getProductSkinPath();

        // Gives the skin a fresh root view named "root" under the root pane before it loads; the
        // message pane text names the same parent.
        resetControlTree();
        const std::string skin = folders[kFolderSkin];
        // An editable skin is loaded with its last argument true and keeps its layout; otherwise
        // the editor is fitted to the loaded skin and, when bounds were passed, they receive the
        // scaled size.
        if (skinEditable) {
            loadScript(skin.c_str(), nullptr, true);
        } else {
            timing("PX_ViewMan::initialize before loadSetup %f");
            loadScript(skin.c_str(), nullptr, false);
            timing("PX_ViewMan::initialize after loadSetup %f");
            fitEditorToSkin({editor.x, editor.y}, bounds);
        }

        if (viewInterface) {
            timing("PX_ViewMan::initialize before setCurrentFolder %f");
            // Sets the current folder of the presets module to the one it already reports, now
            // that the skin's controls exist.
            viewInterface->setCurrentPresetFolder(viewInterface->getCurrentPresetFolder(kPresets), kPresets);
            timing("PX_ViewMan::initialize after setCurrentFolder %f");
        }
        // Second preference load for the only editor, after the skin, followed by initPreferences
        // again for every editor.
        if (onlyEditor) {
            loadPreferences();
            timing("PX_ViewMan::initialize after loadDefaults %f");
        }
        initPreferences();
        timing("PX_ViewMan::initialize before collectPreferencesFromControls %f");
        // The top control registers its preferences into a vector that is dropped afterwards.
        if (PX_ViewControl* top = getTopControl()) {
            std::vector<const PX_PreferenceDefinition*> definitions;
            top->registerPreferences(true, definitions);
        }
        timing("PX_ViewMan::initialize before PX_Message_ViewInitialized %f");
        // Sent down from the root pane with the editor open count as its argument.
        pane->broadcast(0, PX_ViewMsg::kViewInitialized, editorOpenCount, nullptr);
        timing("PX_ViewMan::initialize after PX_Message_ViewInitialized %f");
        updateUndoButtons();
        // Each view control receives the address of sizeFigure and may write into it.
        int32_t sizeFigure = 0;
        objectHost.broadcast(this, PX_Object::kTypeViewControl, PX_ViewMsg::kSizeFigures, 0, &sizeFigure);
        scheduleModulatorActivityUpdate();
        timing("PX_ViewMan::initialize after scheduleModulatorActivityUpdate %f");

        // Every editor loads its own images from its own tick.
        loaderRunning = true;
        // The loader restarts from tick zero, so runLoaderStep waits kLoaderStartTicks ticks
        // before its first broadcast.
        loadingFinished = false;
        loaderTicks = 0;
        if (viewInterface) viewInterface->checkAutomationConnections();
        timing("PX_ViewMan::initialize ended %f");
    } catch (...) {
        PX_STD::print("PX_ViewMan::initialize: the editor could not be built completely");
    }
}

// GScale nonzero picks the row trunc(value + 3); GScale exactly zero falls back to the
// DefaultUISize preference name. No parameter, an out-of-range value or an unknown or missing name
// returns with scale untouched.
void PX_ViewMan::applyInitialScale() {
    const ParameterInfo* info = viewInterface ? viewInterface->findParameter("PCore", "GScale") : nullptr;
    const float* value = info ? viewInterface->getParameterValueAddress(info->ParamID) : nullptr;
    if (!value) {
        PX_STD::print("NO GUIScale on init");
        return;
    }
    int32_t row = -1;
    if (*value != 0.0f) {
        // The parameter runs from -3 to 10; a value outside (a broken state) keeps the scale.
        const float index = std::trunc(*value + 3.0f);
        // Example: value -3 gives index 0 (70%); value 11 gives 14, outside the table, so the
        // scale stays.
        row = index >= 0.0f && index < static_cast<float>(kNumGuiSizes) ? static_cast<int32_t>(index) : -1;
        if (row < 0) {
            PX_STD::print("GScale %f on init is not a GUI size, the scale stays",
                          static_cast<double>(*value));
            return;
        }
        PX_STD::print("GUIScale on init %d -> %f", row, static_cast<double>(kGuiSizeFactors[row]));
    } else {
        PX_STD::print("NO INITIAL SCALE, try to load default scale");
        // Null when there is no preference store; the loop then finds nothing and row stays -1.
        const char* size = getPreference("AllViews", "DefaultUISize", 0);
        for (int32_t i = 0; size && i < kNumGuiSizes; ++i)
            if (std::strcmp(size, kGuiSizeNames[i]) == 0) row = i;
        if (row < 0) return;
        PX_STD::print("GUIScale on init by default ui scalse from prefs %d -> %f", row,
                      static_cast<double>(kGuiSizeFactors[row]));
    }
    // Both factors change together; for 1.2 the inverse is about 0.833.
    scale = kGuiSizeFactors[row];
    inverseScale = 1.0f / scale;
    // The context takes the factor; its size follows once the skin has given the editor one.
    if (PX_Context* context = getContext()) context->setScale(scale, 0.0f, 0.0f);
}

// Works on the skin's top control, the first child of designRoot: its bounds grown by
// getTotalBounds give the skin's full extent, it is moved so that extent starts at origin, and the
// three roots take its width and height. Example: an 800 x 500 skin at scale 1.2 sets the editor
// bounds to 960 x 600.
void PX_ViewMan::fitEditorToSkin(PX_Point origin, PX_Rect* editorBounds) {
    PX_ViewControl* top = designRoot ? dynamic_cast<PX_ViewControl*>(designRoot->firstChild) : nullptr;
    if (top) {
        PX_Rect all = top->getBounds();
        top->getTotalBounds(&all, true);
        top->moveBy(origin.x - all.x, origin.y - all.y, true, false);
        // Any null root is skipped.
        for (PX_ViewControl* root : {rootPane, designRoot, rootControl}) {
            if (!root) continue;
            root->bounds.w = all.w;
            root->bounds.h = all.h;
        }
        if (editorBounds) {
            editorBounds->w = all.w * scale;
            editorBounds->h = all.h * scale;
        }
        // Queued dirty areas refer to positions before the move; they are emptied and no redraw
        // stays pending.
        for (PX_Rect& dirty : dirtyRects) dirty = PX_Rect{};
        redrawPending = false;
    }
    // Shown even when there is no skin control to fit.
    if (rootPane) rootPane->setVisible(true, -1, true);
}

//--- the message pane and the control tree ---------------------------------------------------------

void PX_ViewMan::loadMessagePane(const char* message, bool centre) {
    // A null message is logged and displayed as "unspecified error".
    PX_STD::print("loadMessagePane: %s", message ? message : "unspecified error");
    // The length passes the text without its terminating zero.
    parseSkin(kMessagePaneText, static_cast<int32_t>(sizeof kMessagePaneText - 1), false);
    PX_ViewControl* top = getTopControl();
    const struct {
        const char* name;
        const char* text;
    } labels[] = {{"Message", message ? message : "unspecified error"},
                  {"Message2", kSupportLine},
                  {"Message3", getPlugInName()}};
    for (const auto& label : labels) {
        PX_ViewControl* control = findControl(top, label.name);
        // A label that did not build is logged and skipped; the others still get their text.
        if (!control) {
            PX_STD::print("loadMessagePane: no label '%s' (no \"Label\" type?)", label.name);
            continue;
        }
        // A control of both kinds gets its text and its font size.
        if (auto* caption = dynamic_cast<PX_CaptionLabel*>(control)) caption->setText(label.text);
        if (auto* text = dynamic_cast<PX_FontControl*>(control)) text->setFontSize(kMessageFontSize);
    }
    PX_ViewControl* pane = findControl(top, "MsgPane");
    // Centred within the top control: a 1000 x 800 top moves the pane by 200 and 200; a top
    // smaller than the pane gives a negative move.
    if (centre && pane && top) {
        const PX_Rect area = top->getBounds();
        pane->moveBy((area.w - kMessagePaneWidth) / 2.0f, (area.h - kMessagePaneHeight) / 2.0f, false, false);
    }
    // Kept for later use and cleared again by resetControlTree.
    message3Label = findControl(top, "Message3");
}

// Clears each reference that could point into the old tree (undo history, timer chain, overlays,
// focus, message3Label) and rebuilds the display chain before the old root is deleted, then adds a
// fresh root view and rebuilds the chain once more.
void PX_ViewMan::resetControlTree() {
    flushUndoHistory();
    timerChain = nullptr;
    timerChainDirty = true;
    for (PX_ViewControl*& entry : overlays) entry = nullptr;
    for (PX_ViewControl*& entry : secondOverlays) entry = nullptr;
    focusControl = nullptr;
    message3Label = nullptr;
    updateDisplayChain();
    // designRoot is cleared before the delete so nothing reaches the control being destroyed.
    if (PX_ViewControl* old = designRoot) {
        designRoot = nullptr;
        old->unlink(); // alone: its later siblings stay in the tree
        delete old;
    }
    for (PX_StatusRecord& record : statusRecords) record = PX_StatusRecord{};
    // Without a root pane no root view is created and designRoot stays null, so fitEditorToSkin
    // finds no skin to fit.
    if (!rootPane) {
        PX_STD::print("resetControlTree: no root pane, no root view");
        updateDisplayChain();
        return;
    }
    // The root view covers the whole root pane from its origin.
    const PX_Rect area{0.0f, 0.0f, rootPane->bounds.w, rootPane->bounds.h};
    auto* rootView = new PX_RootView(this, &area);
    rootView->setName("root");
    rootPane->addControl(rootView, -1, false);
    rootView->moveToFront();
    // The new root becomes designRoot, under which fitEditorToSkin looks for the skin's top
    // control.
    designRoot = rootView;
    updateDisplayChain();
}

//--- loading from the tick -------------------------------------------------------------------------

void PX_ViewMan::runLoaderStep() {
    // Does nothing until initialize arms it, and nothing after loading ended.
    if (!loaderRunning) return;
    // Pre-increment: with kLoaderStartTicks of n, the first broadcast happens on tick n + 1.
    if (++loaderTicks <= kLoaderStartTicks) return;
    int32_t moreWork = 0;
    // Every object hears kContinueLoading with the address of moreWork; any of them that writes a
    // nonzero value keeps the loader running for another tick.
    objectHost.broadcast(this, 0, PX_ViewMsg::kContinueLoading, reinterpret_cast<intptr_t>(&moreWork),
                         nullptr);
    if (moreWork != 0) return;
    // No object reported work left: loading ends and loadingFinished turns true.
    loaderRunning = false;
    loadingFinished = true;
}

void PX_ViewMan::stopLoaderThread() {
    // Only stops the ticks; loadingFinished is left as it was, so a stopped loader does not report
    // itself finished.
    loaderRunning = false;
}
