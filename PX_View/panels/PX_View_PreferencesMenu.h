// PX_View_PreferencesMenu ("PreferencesMenu"): every editable preference of the instance as a
// scrollable list of collapsible groups, one header per group and one row per preference (name
// left, value box right). A click on a value box opens a popup of the preference's choices; the
// choice goes into the preference store at once. The graphics gamma, the default GUI size, the
// default skin and the two patch-wire settings take their own way there.
//
// The list is read from the editor's preference store every time the control is shown. Skin
// rules shape it (groups, display names, value names, two ignore lists) and are written back with
// the skin. Rule texts are kept at 31 characters; layout values a skin sets are held to the
// inspector ranges. headerHeight, gapYRow and gapXColumn (and the row step made from them) are
// shared by every instance. The groups point into the store, whose records live as long as it.
// editor thread only.
#pragma once

#include "PX_View/core/PX_FontControl.h"
#include "PX_View/core/PX_ViewDefs.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PX_PreferenceRecord;

class PX_View_PreferencesMenu : public PX_FontControl {
public:
    static constexpr int32_t kTextSize = 32; // rule texts: at most 31 characters
    // The popup's command: kind 5 of menu 1.
    static constexpr int32_t kChoiceCommand = 0x10005;
    // Told to the patch-wire controls after "WireTransparency" or "WireWeight" changed.
    static constexpr int32_t kWirePreferencesChanged = PX_ViewMsg::kWirePreferencesChanged;
    static constexpr const char* kInfoLabelName = "PreferencesMenuInfo";

    class PreferencesMenuGroup {
    public:
        PreferencesMenuGroup() = default;
        // A display group from a predefined one: its name and sections, expanded, empty.
        explicit PreferencesMenuGroup(const PreferencesMenuGroup& predefined);
        virtual ~PreferencesMenuGroup() = default;

        bool hasSection(const char* section) const;

        char name[kTextSize] = {};
        std::vector<std::string> sections;
        std::vector<PX_PreferenceRecord*> preferences; // records of the store, not owned
        bool expanded = true;
        PX_Rect expandButton; // relative to the control, set when drawn
    };
    struct DisplayNameRule {
        char key[kTextSize];
        char name[kTextSize];
    };
    struct ValueNameRule {
        char key[kTextSize]; // a preference key or "All"
        char value[kTextSize];
        char name[kTextSize];
    };
    // Where a value box was drawn (relative to the control) and its preference.
    struct ValueBox {
        PX_Rect rect;
        PX_PreferenceRecord* preference;
    };

    PX_View_PreferencesMenu(PX_ViewMan* viewManager, const PX_Rect* rect);
    ~PX_View_PreferencesMenu() override;
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_ViewControl ------------------------------------------------------------------------
    // Message 58 invalidates; the rest goes to the base.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    const PX_ControlPrototype* getPrototype() const override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override { mouseDown(point, modifiers); }
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point) override { dragging = false; }
    void mouseWheel(float amount, int32_t modifiers) override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    void draw(PX_Context* context) override;
    // Showing rebuilds the groups and hides a visible "PresetBrowserOVL".
    void setVisible(bool on, int32_t mask, bool withSiblings) override;
    // The clone takes displayTextSize only.
    void copyFontSettings(PX_ViewControl* target) override;
    void writeProperties(PX_VirtualFile* writer) override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) override;
    void layout() override;

    //--- the menu's own operations -----------------------------------------------------------
    void refresh() { invalidate(); }
    bool isGroupIgnored(const char* section) const;
    bool isPreferenceIgnored(const char* key) const;
    // Replace the name of the rule with the same key (key and value), else append a rule.
    void setPreferenceDisplayName(const char* key, const char* displayName);
    void setValueDisplayName(const char* key, const char* value, const char* displayName);
    // None when no rule matches; a key's own rule wins over an "All" rule for the same value.
    const char* findPreferenceDisplayName(const char* key) const;
    const char* findValueDisplayName(const char* key, const char* value) const;
    // The display groups anew from the predefined groups and the store's preferences.
    void rebuildGroups();
    // The height of every display group with its gaps (also groups without preferences).
    float getContentHeight() const;

    const std::vector<std::unique_ptr<PreferencesMenuGroup>>& getDisplayGroups() const {
        return displayGroups;
    }
    const std::vector<ValueBox>& getValueBoxes() const { return valueBoxes; }
    float getScrollOffset() const { return scrollOffset; }
    const PX_Rect& getListRect() const { return listRect; }

    //--- layout (skin properties) ----------------------------------------------------------------
    float headerWidth = 200.0f;
    float headerFontSize = 10.0f;
    static float headerHeight;
    int32_t padding = 1;
    int32_t headerTextVOffset = 0;
    int32_t nameTextAlignment = 0;
    int32_t headerTextAlignment = 0;
    int32_t valueTextAlignment = 0;
    static float gapYRow;
    static float gapXColumn;
    static float rowStep;
    float rowHeightFactor = 1.2f;
    float propertyNameOffsetX = 10.0f;
    float valueWidth = 100.0f;
    float propertyNameWidth = 100.0f;
    float scrollbarOffsetX = 0.0f;
    float scrollbarWidth = 15.0f;
    float expandButtonSizeFactor = 1.0f;
    float scrollSpeed = 10.0f;
    bool showExpandButtons = false;
    float HLUnderscoreLength = 0.0f;
    float HLUnderscoreOffsetY = 0.0f;
    float HLUnderscoreWidth = 2.0f;
    float displayTextSize = 9.0f;

private:
    // The value text of a preference: the rule's name of the value, else the first choice equal
    // to it, else "-select-".
    const char* valueText(const PX_PreferenceRecord& preference) const;
    void drawGroupHeader(PX_Context* context, PreferencesMenuGroup& group, float x, float y, float w,
                         float h);
    void drawScrollbar(PX_Context* context, float x, float y);
    void clampScrollOffset(float contentHeight);
    // The handle's height over a track (or inner track) of that height: the whole of it while
    // everything fits.
    float handleHeightFor(float contentHeight, float trackHeight) const;
    bool chooseValue(const char* chosen);
    void addRule(std::vector<std::string>& list, const char* value);

    std::vector<std::unique_ptr<PreferencesMenuGroup>> predefinedGroups;
    std::vector<std::unique_ptr<PreferencesMenuGroup>> displayGroups;
    std::vector<DisplayNameRule> displayNameRules;
    std::vector<ValueNameRule> valueNameRules;
    std::vector<std::string> groupIgnoreList;
    std::vector<std::string> preferenceIgnoreList;
    std::vector<ValueBox> valueBoxes;

    PX_Rect listRect;
    float controlHeight = 0.0f;
    float scrollOffset = 0.0f;
    bool dragging = false;
    float grabOffset = 0.0f;
    float trackTop = 0.0f, trackHeight = 0.0f, handleTop = 0.0f, handleHeight = 0.0f, bottomTop = 0.0f;
    PX_PreferenceRecord* currentEditPref = nullptr;
    PX_Point lastPress;
};
