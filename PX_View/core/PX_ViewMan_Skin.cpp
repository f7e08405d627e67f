// The view manager's skin reader and writer: parseSkin and its records, the script loaders, and
// saveScript / savePaneScript. A skin, every file it names and every pane file are outside input:
// a file name stays inside its folder, INCLUDE and THEME nest a bounded number of files and never
// reopen one that is being read, a script file is read only up to kMaxScriptSize, and the parser's
// state belongs to one parse (handed on through INCLUDE), never to the process. Writing goes
// through a text in memory and the atomic replace, so a failed save leaves the old file as it
// was. editor thread only.
#include "ObjectLibrary/PX_PreferencesView.h"
#include "PX_Files/PX_File.h"
#include "PX_Files/PX_String.h"
#include "PX_View/core/PX_SkinLine.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The state of one parse: where look-ups start, and the files being read, outermost first.
struct PX_SkinParse {
    // The control most recently made by a CONTROL record. PROPERTY and PARAMETER look-ups search
    // from here first. Each parseSkinWith and loadScriptWith call resets it to rootControl, so
    // after an INCLUDE returns, the outer file goes on from wherever the included file left it.
    PX_ViewControl* lastControl = nullptr;
    // The start of a CONTROL record's parent search. It moves only to a parent that clips its
    // children, or, in PROPERTY, to the nearest clipping ancestor of a control that could be found
    // only from the root.
    PX_ViewControl* currentParent = nullptr;
    // pathKey forms of the scripts being read. loadScriptWith pushes a key before parsing and pops
    // it after. The vector's size limits nesting to kMaxScriptDepth, and a key already present
    // stops a file from including itself.
    std::vector<std::string> openFiles;
    // A text held in memory: the scripts it includes are not the skin's file.
    bool fromText = false;
};

namespace {

// parseScriptText replaces every occurrence of this text with the placeholder name given at load.
// While savePaneScript writes a pane, the pane carries this name, so the pane file can be loaded
// under any name.
constexpr const char* kPlaceholder = "*placeholder*";
constexpr const char* kContactUs = "Contact us - I'll have our support team assigned to you";
// Shown through loadMessagePane when the script path is empty, the file does not exist or will not
// open, or fewer bytes are read than its size.
constexpr const char* kNoResources = "Installation Issue: No GUI resources";
// Shown when the file's size cannot be read, is zero, or is above kMaxScriptSize.
constexpr const char* kScriptEmpty = "Installation Issue: GUI Script empty";

// The GRAPHIC types a skin may make; each is made by the graphic class registered for it.
constexpr const char* kGraphicTypes[] = {"circ",           "rotate tri", "rounded rect", "lolli rect",
                                         "captioned rect", "star shape", "tick ring",    "comp"};

// A match that is a PX_GuiObject but not a PX_ViewControl becomes null, so callers treat it as not
// found.
PX_ViewControl* asControl(PX_GuiObject* object) {
    return dynamic_cast<PX_ViewControl*>(object);
}

// The control of that name searched from `from` (itself, its subtree, its later siblings).
PX_ViewControl* findControl(PX_ViewControl* from, const char* controlName) {
    // A null start or a null name gives null without searching, so callers may pass an attribute
    // that was missing.
    return from && controlName ? asControl(from->findByName32(controlName)) : nullptr;
}

// A path as the nesting check compares it: one separator kind, no doubled separators, no "./".
std::string pathKey(const std::string& path) {
    // Used both to find a file in openFiles and as the key pushed there, so two spellings of one
    // path count as one file. Example: "a\.\b//c.txt" becomes "a/b/c.txt". It does not resolve
    // "..", and letter case is kept.
    std::string key;
    key.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Backslashes fold to '/' before the two tests below, so mixed separators compare equal.
        const char c = path[i] == '\\' ? '/' : path[i];
        // A '/' that follows another '/' is dropped, which collapses runs of separators.
        if (c == '/' && !key.empty() && key.back() == '/') continue;
        // A '.' is dropped only when it starts a segment and ends it, as in "./". A ".." segment
        // and names such as ".hidden" keep their dots.
        if (c == '.' && (key.empty() || key.back() == '/') &&
            (i + 1 == path.size() || path[i + 1] == '/' || path[i + 1] == '\\'))
            continue;
        key += c;
    }
    return key;
}

// The section header of a written skin: one block comment to the reader.
void writeSectionHeader(PX_VirtualFile& file, const char* title) {
    const std::string stars(56, '*');
    const std::string blanks(55, ' ');
    std::string header = "\n\n/" + stars;
    header += "\n*" + blanks + "*";
    // The title goes after five tabs. Each caller pads its title and ends it with '*' to close the
    // frame on the right.
    header += "\n*\t\t\t\t\t";
    header += title;
    header += "\n*" + blanks + "*";
    header += "\n" + stars + "/";
    file.write(header.data(), static_cast<int64_t>(header.size()));
}

// Gives the pane its own name back however the writing ends.
struct PaneNameScope {
    PX_ViewControl* pane;
    // Zero-filled and copied with at most kNameSize - 1 bytes, so the saved name stays terminated
    // even when the pane's name fills the array.
    char saved[PX_GuiObject::kNameSize] = {};
    explicit PaneNameScope(PX_ViewControl* p) : pane(p) {
        const char* own = p->getName();
        std::memcpy(saved, own, strnlen(own, sizeof saved - 1));
        // Records that name the pane as their parent are written with the placeholder in place of
        // the pane's own name.
        pane->setName(kPlaceholder);
    }
    // Runs during stack unwinding as well, so the pane gets its name back before savePaneScript's
    // catch handler runs.
    ~PaneNameScope() { pane->setName(saved); }
    // Copying is deleted so that exactly one object restores the name, and does so once.
    PaneNameScope(const PaneNameScope&) = delete;
    PaneNameScope& operator=(const PaneNameScope&) = delete;
};

int32_t nestingDepth(const PX_Tree* node) {
    // Counts the node and each of its ancestors. The root alone gives 1, and a direct child of the
    // root gives 2.
    int32_t depth = 0;
    for (; node; node = node->parent) ++depth;
    return depth;
}

} // namespace

//--- reading ---------------------------------------------------------------------------------------

const char* PX_ViewMan::getSkinAttribute(PX_TokenLine& line, int32_t index, int32_t* count) {
    // Reads the attribute at that index. The count pointer receives how many values were found,
    // and the values land in line.ints, line.floats or line.hex, which the readers below use right
    // after the call.
    return PX_Skin::getSkinAttribute(line, index, count);
}

bool PX_ViewMan::parseSkin(const char* text, int32_t length, bool editable) {
    try {
        // A fresh parse for each call, so no look-up state carries over from an earlier skin.
        PX_SkinParse parse;
        // Text in memory has no file of its own: with fromText set, scripts included from it never
        // set lastScriptPath.
        parse.fromText = true;
        return parseSkinWith(parse, text, length, editable);
    } catch (...) {
        PX_STD::print("parseSkin: reading the skin failed, the rest is not read");
        return false;
    }
}

bool PX_ViewMan::parseSkinWith(PX_SkinParse& parse, const char* text, int32_t length, bool editable) {
    // A null text or a negative length is refused. A zero length reads nothing and returns true.
    if (!text || length < 0) {
        PX_STD::print("parseSkin: no text to read");
        return false;
    }
    // Look-ups start from the root for each text parsed. An included file shares this parse, so it
    // resets these fields for the file that included it as well.
    parse.lastControl = rootControl;
    parse.currentParent = rootControl;
    PX_SkinLine line;
    int32_t position = 0;
    while (position < length) {
        line.reset();
        const int32_t before = position;
        // tokenizeLine moves position past the line.
        tokenizeLine(position, text, length, line);
        // A line that does not move position ends the loop, so the parser cannot spin on input it
        // cannot split.
        if (position <= before) break;
        // Read as unsigned, so bytes of 128 and above are not negative and fail the range test
        // below.
        const auto first = static_cast<unsigned char>(line.text[0]);
        // A dot line is broadcast with its token count, one more than its separators. Because '.'
        // is 46, the next test then skips it, so a dot line is never read as a record.
        if (first == '.') forwardDotLine(line, line.separatorCount + 1);
        // Only lines starting with a byte from 65 ('A') to 127 reach readSkinRecord. Blank lines,
        // comment lines, digits, whitespace and bytes of 128 and above are skipped.
        if (first <= 64 || first >= 128) continue;
        readSkinRecord(parse, line, editable);
    }
    return true;
}

void PX_ViewMan::readSkinRecord(PX_SkinParse& parse, PX_TokenLine& line, bool editable) {
    using namespace PX_Skin;
    // Keywords must match exactly and in capitals. A line with any other keyword is ignored.
    const char* keyword = line.token(0);
    int32_t n = 0;
    if (std::strcmp(keyword, "PROPERTY") == 0) {
        const char* controlName = getSkinAttribute(line, kPropertyControl, &n);
        if (!controlName) return;
        // Searches the latest control first, then the current region, then the whole tree. The
        // first two searches cover the nearby case without a walk from the root.
        PX_ViewControl* control = findControl(parse.lastControl, controlName);
        if (!control) control = findControl(parse.currentParent, controlName);
        if (!control) {
            control = findControl(rootControl, controlName);
            if (!control) return;
            // The climb starts at the control itself, so a control that clips its children becomes
            // the region. With no clipping ancestor, the region falls back to rootControl.
            PX_ViewControl* climb = control;
            while (climb && !climb->clipsChildren()) climb = dynamic_cast<PX_ViewControl*>(climb->parent);
            parse.currentParent = climb ? climb : rootControl;
        }
        const char* propertyName = getSkinAttribute(line, kPropertyName, &n);
        const char* value = getSkinAttribute(line, kPropertyValue, &n);
        // Read for its value in line.ints[0], which setProperty receives as the id. The name and
        // the value may be null when setProperty gets them.
        getSkinAttribute(line, kPropertyId, &n);
        control->setProperty(propertyName, line.ints[0], value);
    } else if (std::strcmp(keyword, "PARAMETER") == 0) {
        const char* controlName = getSkinAttribute(line, kParameterControl, &n);
        if (!controlName) return;
        // Unlike PROPERTY, this search skips the current region and does not move it.
        PX_ViewControl* control = findControl(parse.lastControl, controlName);
        if (!control) control = findControl(rootControl, controlName);
        if (!control) return;
        const char* module = getSkinAttribute(line, kParameterModule, &n);
        // The product's tape module kept the name of its predecessor in older skins.
        if (module && std::strcmp(module, "CM1") == 0) module = "Marlo";
        // The arguments go in the order port, module, parameter and value string. Missing
        // attributes reach connectParameter as null.
        control->connectParameter(getSkinAttribute(line, kParameterPort, &n), module,
                                  getSkinAttribute(line, kParameterParameter, &n),
                                  getSkinAttribute(line, kParameterValueString, &n));
    } else if (std::strcmp(keyword, "CONTROL") == 0) {
        readControlRecord(parse, line, editable);
    } else if (std::strcmp(keyword, "GR_PROPERTY") == 0) {
        // Only a graphic that already exists under that name can take a property, and both the
        // property name and the value must be present.
        PX_Graphic* graphic = findGraphic(getSkinAttribute(line, kGrPropertyGraphic, &n));
        if (!graphic) return;
        const char* propertyName = getSkinAttribute(line, kGrPropertyName, &n);
        const char* value = getSkinAttribute(line, kGrPropertyValue, &n);
        getSkinAttribute(line, kGrPropertyId, &n);
        if (propertyName && value) graphic->setProperty(propertyName, line.ints[0], value);
    } else if (std::strcmp(keyword, "GRAPHIC") == 0) {
        readGraphicRecord(line, editable);
    } else if (std::strcmp(keyword, "DEFAULT") == 0) {
        // All three texts and the id are needed. A missing text is reported by name, while a
        // missing id drops the record silently. The record is stored through setPreference with
        // the fixed kind 2.
        const char* section = getSkinAttribute(line, kDefaultType, &n);
        const char* property = getSkinAttribute(line, kDefaultProperty, &n);
        const char* value = getSkinAttribute(line, kDefaultValue, &n);
        int32_t idCount = 0;
        getSkinAttribute(line, kDefaultId, &idCount);
        if (!section)
            PX_STD::print("type NULL");
        else if (!property)
            PX_STD::print("property NULL");
        else if (!value)
            PX_STD::print("value NULL");
        else if (idCount > 0)
            setPreference(section, property, value, line.ints[0], 2, false);
    } else if (std::strcmp(keyword, "V_PROPERTY") == 0) {
        // Reads the same attribute indices as GR_PROPERTY. The value may be null here, and
        // setViewProperty then ignores the record.
        const char* propertyName = getSkinAttribute(line, kGrPropertyName, &n);
        const char* value = getSkinAttribute(line, kGrPropertyValue, &n);
        getSkinAttribute(line, kGrPropertyId, &n);
        if (propertyName) setViewProperty(propertyName, line.ints[0], value);
    } else if (std::strcmp(keyword, "COLOUR") == 0) {
        // COLOUR and COL_ELEMENT share one reader. The flag chooses the attribute indices and
        // whether the colour joins a parent gradient.
        readColourRecord(line, editable, false);
    } else if (std::strcmp(keyword, "COL_ELEMENT") == 0) {
        readColourRecord(line, editable, true);
    } else if (std::strcmp(keyword, "LISTENER") == 0) {
        // Both controls are searched from the root. All four attributes are needed, the port must
        // have a listener index of 0 or more, and the target must have the named port. Otherwise
        // nothing is connected.
        PX_ViewControl* control = findControl(rootControl, getSkinAttribute(line, kListenerControl, &n));
        PX_ViewControl* target = findControl(rootControl, getSkinAttribute(line, kListenerListenTo, &n));
        const char* port = getSkinAttribute(line, kListenerPort, &n);
        const char* externalPort = getSkinAttribute(line, kListenerExtPort, &n);
        if (!control || !target || !port || !externalPort) return;
        const int32_t index = control->getListenerIndex(port);
        PX_ControlPort* targetPort = target->getPortByName(externalPort);
        if (index >= 0 && targetPort) control->setListener(index, targetPort);
    } else if (std::strcmp(keyword, "INCLUDE") == 0) {
        // The same parse is handed on, so the depth limit and the self-include check cover the
        // whole chain. The result is ignored, so a failed INCLUDE does not stop the file that
        // named it.
        if (const char* fileName = getSkinAttribute(line, kIncludeFileName, &n))
            loadSetupWith(parse, fileName);
    } else if (std::strcmp(keyword, "ALTERNATIVE") == 0) {
        const char* fileName = getSkinAttribute(line, kAlternativeFileName, &n);
        const char* scriptName = getSkinAttribute(line, kAlternativeName, &n);
        // The file name must pass isSafeScriptName before addScript records it under the script
        // name with 0 as its third argument.
        if (fileName && scriptName && PX_Skin::isSafeScriptName(fileName, "ALTERNATIVE"))
            addScript(fileName, scriptName, 0);
    } else if (std::strcmp(keyword, "THEME") == 0) {
        readThemeRecord(parse, line);
    }
}

void PX_ViewMan::readControlRecord(PX_SkinParse& parse, PX_TokenLine& line, bool editable) {
    using namespace PX_Skin;
    int32_t n = 0;
    // A record without a type makes no control.
    const char* typeName = getSkinAttribute(line, kControlType, &n);
    if (!typeName) return;
    const char* controlName = getSkinAttribute(line, kControlName, &n);
    // When present, the bounds attribute fills line.floats[0..3], which become x, y, w and h
    // below.
    const bool hasBounds = getSkinAttribute(line, kControlBounds, &n) != nullptr;
    const PX_Rect rect{line.floats[0], line.floats[1], line.floats[2], line.floats[3]};
    if (hasBounds) {
        const PX_Rect whole = rect.roundOutToPixels();
        const float difference =
            (rect.x - whole.x) + (rect.y - whole.y) + (whole.w - rect.w) + (whole.h - rect.h);
        // Any difference from the rect rounded out to pixels is only logged. The control is still
        // made with the bounds as written.
        if (difference != 0.0f) {
            PX_STD::print("Crazy Bounds - %s", controlName ? controlName : "");
            rect.print("Bounds");
        }
    }
    // Null is passed when the record gives no bounds.
    PX_ViewControl* control = createControl(typeName, hasBounds ? &rect : nullptr);
    if (!control) return;

    // Edit mode follows the editable argument. A control that cannot be edited also gets the state
    // flags (false, true, false).
    if (editable) {
        control->setFlags(PX_ControlFlag::kEditMode, true);
    } else {
        control->setStateFlags(false, true, false);
        control->setFlags(PX_ControlFlag::kEditMode, false);
    }
    if (controlName) control->setName(controlName);

    const bool hasMask = getSkinAttribute(line, kControlLayerMask, &n) != nullptr;
    // Without a mask attribute every bit is set, which becomes -1 after the cast to int32_t.
    const auto mask = static_cast<int32_t>(hasMask ? line.hex[0] : 0xFFFFFFFFu);

    const char* parentName = getSkinAttribute(line, kControlParent, &n);
    // The parent is searched in the current region first, then in the whole tree. A missing or
    // null parent name falls through to the root with a consistency message.
    PX_ViewControl* parent = findControl(parse.currentParent, parentName);
    if (!parent) parent = findControl(rootControl, parentName);
    if (!parent) {
        PX_STD::print("CONSISTENCY ERROR: Control %s wants parent %s, but couldn't find it",
                      control->getName(), parentName ? parentName : "");
        parent = rootControl;
    } else if (parent->getViewMan() != this) {
        PX_STD::print("NOT SAME VIEWMAN - newParent->getViewMan() != this");
        parent = rootControl;
    }
    // nestingDepth counts the parent and every ancestor. A parent whose chain already holds
    // kMaxControlDepth controls sends the child to the root, which bounds how deep a skin can
    // nest.
    if (parent && nestingDepth(parent) >= kMaxControlDepth) {
        PX_STD::print("CONTROL %s: nested deeper than %d controls, added to the root instead",
                      control->getName(), kMaxControlDepth);
        parent = rootControl;
    }
    // parent is null only when rootControl is null. That happens for the first control, which then
    // registers itself.
    if (parent) {
        parent->addControl(control, mask, true);
    } else {
        // No root yet: the control becomes the root, or the root's last sibling.
        control->setLayerMask(mask);
        registerControl(control, false);
    }
    // The next PROPERTY and PARAMETER records look first at this control. The region moves only
    // when the parent clips its children.
    parse.lastControl = control;
    if (parent && parent->clipsChildren()) parse.currentParent = parent;
}

void PX_ViewMan::readGraphicRecord(PX_TokenLine& line, bool editable) {
    using namespace PX_Skin;
    int32_t n = 0;
    const char* typeName = getSkinAttribute(line, kGraphicType, &n);
    if (!typeName) return;
    const char* graphicName = getSkinAttribute(line, kGraphicName, &n);
    // An existing graphic of that name is reused, and only its state flags are set again. Its type
    // and path stay as they were.
    PX_Graphic* graphic = findGraphic(graphicName);
    if (!graphic) {
        // A type must be in kGraphicTypes and also have a registered creator. A type outside the
        // list is dropped without a message.
        const bool known = std::any_of(std::begin(kGraphicTypes), std::end(kGraphicTypes),
                                       [typeName](const char* t) { return std::strcmp(t, typeName) == 0; });
        if (!known) return;
        const PX_GraphicCreator creator = registrar ? registrar->findGraphicType(typeName) : nullptr;
        if (!creator) {
            PX_STD::print("GRAPHIC %s: no graphic class of type '%s' is registered",
                          graphicName ? graphicName : "", typeName);
            return;
        }
        // Built with currentTheme, as last set by a THEME record or by loadSetup choosing the
        // default skin.
        graphic = creator(this, currentTheme);
        if (!graphic) return;
        if (graphicName) graphic->setName(graphicName);
        // Added to the manager before its path is set.
        addGraphic(graphic);
        // Read for the path value in line.ints[0].
        getSkinAttribute(line, kGraphicPath, &n);
        graphic->setPath(line.ints[0]);
    }
    // An editable graphic gets (true, false, false), and any other graphic gets (false, true,
    // false).
    graphic->setStateFlags(editable, !editable, false);
}

void PX_ViewMan::readColourRecord(PX_TokenLine& line, bool editable, bool element) {
    using namespace PX_Skin;
    int32_t n = 0;
    PX_Colour* parentColour = nullptr;
    // An element needs a colour of the parent's name that already exists. Without one the record
    // is dropped, so a gradient must come before its elements.
    if (element) {
        const char* parentName = getSkinAttribute(line, kElementParent, &n);
        parentColour = parentName ? findColour(parentName) : nullptr;
        if (!parentColour) return;
    }
    const char* colourName = getSkinAttribute(line, element ? kElementName : kColourName, &n);
    int32_t rgbaCount = 0;
    getSkinAttribute(line, element ? kElementRgba : kColourRgba, &rgbaCount);
    const uint32_t rgba = line.hex[0];
    // A record without a name or value, or with the value 0, is dropped. 0x00000000 therefore
    // cannot be given to a colour.
    if (!colourName || rgbaCount == 0 || rgba == 0) return;

    PX_Colour* colour = findColour(colourName);
    // A colour that already exists only takes the new value. It is not moved under another parent
    // or given another host.
    if (colour) {
        colour->setRGBA(rgba);
    } else {
        colour = new PX_Colour(this, colourName, rgba);
        if (element) {
            // An element joins its parent's children with the object host set. A plain colour
            // joins the manager's list through addColour.
            colour->setHost(&objectHost);
            parentColour->addChild(colour);
        } else {
            addColour(colour);
        }
        if (!editable) colour->setStateFlags(true, true, false);
    }
    // Set for every element record, including one that changes an existing colour.
    if (element) colour->elementFlag = 1;
    int32_t locationCount = 0;
    getSkinAttribute(line, element ? kElementLocation : kColourLocation, &locationCount);
    // The location comes from line.floats[0], and only when the record gives one.
    if (locationCount > 0) colour->setLocation(line.floats[0]);
}

void PX_ViewMan::readThemeRecord(PX_SkinParse& parse, PX_TokenLine& line) {
    int32_t n = 0;
    const char* themeName = getSkinAttribute(line, PX_Skin::kThemeName, &n);
    if (!themeName) return;
    // Themes are looked up in the scripts list, so a THEME must follow the records that filled it.
    if (!scripts) {
        PX_STD::print("No scripts, can't load Theme");
        return;
    }
    PX_ScriptRecord* record = scripts;
    while (record && std::strncmp(record->name, themeName, sizeof record->name) != 0) record = record->next;
    if (!record) {
        PX_STD::print("Script doesn't exist, can't load Theme");
        return;
    }
    // Set before the load, so graphics made while the theme's script is read get this theme.
    currentTheme = record->theme;
    // The buffer is one byte longer than the stored path and zero-filled, so the copy is
    // terminated even when record->path is full.
    char path[sizeof record->path + 1] = {};
    std::memcpy(path, record->path, sizeof record->path);
    // Theme 0 goes through loadSetupWith and its name check and scripts folder. Any other theme's
    // path is loaded as stored.
    if (record->theme == 0)
        loadSetupWith(parse, path);
    else
        loadScriptWith(parse, path, nullptr, false);
}

void PX_ViewMan::forwardDotLine(const PX_TokenLine& line, int32_t tokenCount) {
    // Receivers get a pointer to the parser's line, which is reset for the next line. The pointer
    // is good only during the broadcast. The const_cast is there because broadcast takes a
    // non-const pointer.
    objectHost.broadcast(this, 0, PX_ViewMsg::kDotLine, tokenCount, const_cast<PX_TokenLine*>(&line));
}

void PX_ViewMan::setViewProperty(const char* propertyName, int32_t id, const char* value) {
    // A null name or value leaves every setting unchanged.
    if (!propertyName || !value) return;
    if (std::strcmp(propertyName, "ObjectInstance") == 0) {
        char* end = nullptr;
        // Base 10. A value such as "12abc" gives 12, and a value with no leading digits leaves
        // instanceNumber as it was.
        const long number = std::strtol(value, &end, 10);
        if (end != value) instanceNumber = static_cast<int32_t>(number);
    } else if (std::strcmp(propertyName, "Author") == 0) {
        char author[128] = {};
        // At most 127 bytes are copied into the zeroed buffer, so a longer author is cut and stays
        // terminated.
        std::memcpy(author, value, strnlen(value, sizeof author - 1));
        setPreferencesAuthor(author);
    } else if (std::strcmp(propertyName, "Preference") == 0) {
        // section:key:value, split at every ':' that no backslash escapes.
        std::string text(value);
        // Each unescaped ':' becomes a terminator, and the next part starts after it. Example:
        // "Sec:key:val" gives the starts {0, 4, 8} and so "Sec", "key" and "val". In "a\:b:c:d"
        // the first ':' is escaped, giving "a\:b", "c" and "d" with the backslash kept.
        std::vector<std::size_t> starts{0};
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != ':' || (i > 0 && text[i - 1] == '\\')) continue;
            text[i] = 0;
            starts.push_back(i + 1);
        }
        // Exactly two unescaped colons are required. Fewer or more drop the record.
        if (starts.size() != 3) {
            PX_STD::print("Detected strange number of strings for prefs property '%s'", value);
            return;
        }
        const char* section = text.c_str() + starts[0];
        // The section "AudioPrefs" is stored with kind 3, and every other section with kind 0.
        const int32_t kind = std::strcmp(section, "AudioPrefs") == 0 ? 3 : 0;
        setPreference(section, text.c_str() + starts[1], text.c_str() + starts[2], id, kind, false);
    }
}

//--- loading ---------------------------------------------------------------------------------------

bool PX_ViewMan::loadScript(const char* path, const char* placeholderName, bool editable) {
    try {
        // A fresh parse with fromText false, so this outermost file sets lastScriptPath unless a
        // placeholder name is given.
        PX_SkinParse parse;
        return loadScriptWith(parse, path, placeholderName, editable);
    } catch (...) {
        PX_STD::print("loadScript: reading the script failed, the rest is not read");
        return false;
    }
}

bool PX_ViewMan::loadScriptWith(PX_SkinParse& parse, const char* pathArgument, const char* placeholderName,
                                bool editable) {
    // Reset on every call, nested INCLUDE and THEME loads included.
    aboveOverlayCount = 0;
    std::string path;
    if (pathArgument) {
        path = pathArgument;
    } else {
        path = folders[kFolderSkin];
        editable = true;
    }
    PX_STD::print("LOADING %s", path.c_str());
    parse.lastControl = rootControl;
    parse.currentParent = rootControl;
    // Only the outermost script is the skin's file: the scripts it includes are written into it.
    if (!placeholderName && parse.openFiles.empty() && !parse.fromText) lastScriptPath = path;

    // lastScriptPath is set above before any check, so a path that then fails to load still
    // becomes the save target.
    const std::string key = pathKey(path);
    // With kMaxScriptDepth files already open, the next one is refused, so at most that many are
    // open at once.
    if (static_cast<int32_t>(parse.openFiles.size()) >= kMaxScriptDepth) {
        PX_STD::print("LOADING %s: scripts nest deeper than %d files, not read", path.c_str(),
                      kMaxScriptDepth);
        return false;
    }
    // If A includes B and B includes A, the second A is refused because its key is still open.
    // "a//b.txt" and "a/b.txt" count as the same file.
    if (std::find(parse.openFiles.begin(), parse.openFiles.end(), key) != parse.openFiles.end()) {
        PX_STD::print("LOADING %s: the script is being read already (it includes itself), not read again",
                      path.c_str());
        return false;
    }

    PX_File file{PX_String(path.c_str())};
    // exists() must return exactly 1, and open must return 0.
    if (path.empty() || file.exists() != 1 || file.open(0) != 0) {
        loadMessagePane(kNoResources);
        return false;
    }
    int64_t size = 0;
    // A size that cannot be read, or a zero size, counts as an empty script.
    if (file.size(size) != 0 || size <= 0) {
        file.close();
        loadMessagePane(kScriptEmpty);
        return false;
    }
    if (size > kMaxScriptSize) {
        PX_STD::print("LOADING %s: %d KB, more than a script may have (%d KB): not read", path.c_str(),
                      static_cast<int32_t>(size / 1024), static_cast<int32_t>(kMaxScriptSize / 1024));
        file.close();
        loadMessagePane(kScriptEmpty);
        return false;
    }
    // The whole file is read at once. A short read or an error refuses the file, so a partly read
    // script is never parsed.
    std::string text(static_cast<std::size_t>(size), '\0');
    uint32_t bytesRead = 0;
    const PX_FileErr error = file.readBytes(text.data(), static_cast<uint32_t>(size), bytesRead);
    file.close();
    if (error != 0 || bytesRead != static_cast<uint32_t>(size)) {
        PX_STD::print("LOADING %s: read %d of %d bytes (error %d), not parsed", path.c_str(),
                      static_cast<int32_t>(bytesRead), static_cast<int32_t>(size),
                      static_cast<int32_t>(error));
        loadMessagePane(kNoResources);
        return false;
    }

    // Pushed only after the file has been read, and popped when parsing ends. If parsing throws,
    // the pop is skipped, but the parse belongs to the top-level call whose catch drops it.
    parse.openFiles.push_back(key);
    const bool parsed = parseScriptText(parse, text.data(), size, editable, placeholderName);
    parse.openFiles.pop_back();
    // The design root is made visible after every load, whether or not the parse succeeded.
    if (designRoot) designRoot->setVisible(true, -1, false);
    return parsed;
}

bool PX_ViewMan::parseScriptText(PX_SkinParse& parse, const char* text, int64_t length, bool editable,
                                 const char* placeholderName) {
    // Without a placeholder name the text is parsed as it is.
    if (!placeholderName) return parseSkinWith(parse, text, static_cast<int32_t>(length), editable);
    const std::string original(text, static_cast<std::size_t>(length));
    const std::size_t placeholderLength = std::strlen(kPlaceholder);
    std::string replaced;
    std::size_t from = 0;
    for (std::size_t at = original.find(kPlaceholder); at != std::string::npos;
         at = original.find(kPlaceholder, from)) {
        replaced.append(original, from, at - from);
        replaced += placeholderName;
        from = at + placeholderLength;
    }
    // from stays 0 only when no match was found, because each match moves it past the
    // placeholder's length. A pane script without the placeholder is refused.
    if (from == 0) {
        PX_STD::print("'*placeholder*' not found but parent set in loadSetup!");
        return false;
    }
    replaced.append(original, from, std::string::npos);
    // The text grows by the name's length for each match, so its size is checked before the
    // int32_t cast.
    if (replaced.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    return parseSkinWith(parse, replaced.data(), static_cast<int32_t>(replaced.size()), editable);
}

bool PX_ViewMan::loadScriptText(const char* text, int32_t length, bool editable,
                                const char* placeholderName) {
    try {
        if (!text) return false;
        // A negative length means a terminated text whose length is taken with strlen. Given a
        // length, the text need not be terminated.
        const int64_t size = length < 0 ? static_cast<int64_t>(std::strlen(text)) : length;
        if (size > kMaxScriptSize) {
            PX_STD::print("loadScriptText: %d KB, more than a script may have: not read",
                          static_cast<int32_t>(size / 1024));
            return false;
        }
        // Marked as text in memory, so it never sets lastScriptPath.
        PX_SkinParse parse;
        parse.fromText = true;
        // The parser reads a copy of exactly size bytes.
        const std::string copy(text, static_cast<std::size_t>(size));
        return parseScriptText(parse, copy.data(), size, editable, placeholderName);
    } catch (...) {
        PX_STD::print("loadScriptText: reading the script failed, the rest is not read");
        return false;
    }
}

bool PX_ViewMan::loadSetup(const char* fileName) {
    try {
        PX_SkinParse parse;
        return loadSetupWith(parse, fileName);
    } catch (...) {
        PX_STD::print("loadSetup: reading the script failed, the rest is not read");
        return false;
    }
}

bool PX_ViewMan::loadSetupWith(PX_SkinParse& parse, const char* fileName) {
    PX_STD::print("filename %s", fileName ? fileName : "");
    if (!fileName) return false;
    const char* name = fileName;
    int32_t theme = 0;
    // Only "default" asks chooseDefaultSkin for a name and a theme, and only then is currentTheme
    // changed.
    if (std::strcmp(fileName, "default") == 0) {
        name = chooseDefaultSkin(&theme);
        if (!name) {
            PX_STD::print("loadSetup: no default skin");
            return false;
        }
        currentTheme = theme;
    }
    std::string result;
    // A non-zero theme's name is used as a path as it is. A theme-0 name must pass
    // isSafeScriptName and is placed in the scripts folder.
    if (theme != 0) {
        result = name;
    } else {
        if (!PX_Skin::isSafeScriptName(name, "loadSetup")) return false;
        result = inScriptsFolder(name);
    }
    PX_STD::print("loadSetup %s", result.c_str());
    // Editability comes from skinEditable, not from the caller.
    return loadScriptWith(parse, result.c_str(), nullptr, skinEditable);
}

bool PX_ViewMan::loadInjectScript(bool editable, const char* placeholderName) {
    // An empty inject folder is refused before any load.
    if (folders[kFolderInject].empty()) {
        PX_STD::print("loadInjectScript: no Inject path");
        return false;
    }
    const std::string path = folders[kFolderInject];
    // loadScript gives the inject script a parse of its own.
    return loadScript(path.c_str(), placeholderName, editable);
}

//--- writing ---------------------------------------------------------------------------------------

bool PX_ViewMan::replaceScriptFile(const std::string& path, const std::string& text) {
    const PX_FileErr error =
        PX_File::replaceContent(PX_String(path.c_str()), text.data(), static_cast<int64_t>(text.size()));
    // A return of 0 is success. On failure the text is not written, and the message tells the user
    // what to do.
    if (error == 0) return true;
    PX_STD::print("saving to %s failed (error %d)", path.c_str(), static_cast<int32_t>(error));
    PX_STD::print("%s", kContactUs);
    return false;
}

bool PX_ViewMan::saveScript(const char* path) {
    try {
        // View controls are told before anything is written.
        objectHost.broadcast(this, PX_Object::kTypeViewControl, PX_ViewMsg::kDisposedGoing, 0, nullptr);
        // With no path the last outermost script loaded is rewritten. An empty target is refused.
        const std::string target = path ? std::string(path) : lastScriptPath;
        PX_STD::print("saving to %s", target.c_str());
        if (target.empty()) {
            PX_STD::print("%s", kContactUs);
            return false;
        }
        PX_SkinTextFile file;
        // The whole skin is built in file.text in memory, starting with the default properties
        // when a preference store exists.
        if (PX_PreferencesView* store = getPreferenceStore()) store->writeDefaultProperties(file.text);
        if (firstColour) {
            writeSectionHeader(file, "   Colours                           *");
            // A gradient's elements follow it, so that they find their parent when read back.
            for (PX_Tree* colour = firstColour; colour; colour = colour->next) {
                auto* object = static_cast<PX_Colour*>(colour);
                object->receive(this, PX_ViewMsg::kWriteControls, reinterpret_cast<intptr_t>(&file), nullptr);
                // Only direct children are written, one level below each colour.
                for (PX_Tree* element = colour->firstChild; element; element = element->next)
                    static_cast<PX_Colour*>(element)->receive(this, PX_ViewMsg::kWriteControls,
                                                              reinterpret_cast<intptr_t>(&file), nullptr);
            }
        }
        if (firstGraphic) {
            writeSectionHeader(file, " Graphics                            *");
            for (PX_Tree* graphic = firstGraphic; graphic; graphic = graphic->next)
                static_cast<PX_Graphic*>(graphic)->receive(this, PX_ViewMsg::kWriteControls,
                                                           reinterpret_cast<intptr_t>(&file), nullptr);
        }
        // The design root is written when it exists, and the root control otherwise.
        PX_ViewControl* rootView = designRoot ? designRoot : rootControl;
        if (auto* top = rootView ? dynamic_cast<PX_ViewControl*>(rootView->firstChild) : nullptr) {
            writeSectionHeader(file, " Controls                            *");
            top->writeControlTree(&file);
            // Properties come after all controls, because a PROPERTY record whose control cannot
            // be found is dropped when read.
            writeSectionHeader(file, "Properties                           *");
            top->writePropertiesTree(&file);
        }
        // Written last and read back by setViewProperty's "ObjectInstance" case.
        file.fprintf(256, "\n\nV_PROPERTY name='ObjectInstance' id='0' value='%d'", instanceNumber);
        // A failed write returns here, before the undo history is flushed.
        if (!replaceScriptFile(target, file.text)) return false;
        // Saving cannot be undone; a failed save keeps the history.
        flushUndoHistory();
        return true;
    } catch (...) {
        PX_STD::print("saveScript: writing the skin failed, the file is as it was");
        return false;
    }
}

bool PX_ViewMan::savePaneScript(PX_ViewControl* pane, const char* path) {
    try {
        // A null pane is refused.
        if (!pane) return false;
        std::string target;
        if (path) {
            target = path;
        } else {
            const std::string& base = lastScriptPath;
            // The pane's name goes in before ".txt", which must end the skin path as written,
            // lowercase. Example: "skins/Main.txt" with the pane "Mixer" gives
            // "skins/MainMixer.txt".
            if (base.size() < 4 || base.compare(base.size() - 4, 4, ".txt") != 0) {
                PX_STD::print("savePaneScript: the skin path '%s' does not end in \".txt\": no pane file",
                              base.c_str());
                return false;
            }
            // The name is checked only when it forms the file name. A path from the caller is used
            // as given.
            if (!PX_Skin::isSafePaneName(pane->getName())) {
                PX_STD::print("savePaneScript: the pane name '%s' cannot name a file: not saved",
                              pane->getName());
                return false;
            }
            target = base.substr(0, base.size() - 4) + pane->getName() + ".txt";
        }
        PX_STD::print("saving to %s", target.c_str());
        PX_SkinTextFile file;
        // A pane without children writes nothing, but the empty text still replaces the target.
        // Unlike saveScript, no preferences, colours, graphics or instance number are written.
        if (auto* top = dynamic_cast<PX_ViewControl*>(pane->firstChild)) {
            // The placeholder name lasts until the block ends, before the file is replaced.
            PaneNameScope placeholder(pane);
            writeSectionHeader(file, " Controls                           *");
            top->writeControlTree(&file);
            writeSectionHeader(file, "Properties                           *");
            top->writePropertiesTree(&file);
        }
        return replaceScriptFile(target, file.text);
    } catch (...) {
        PX_STD::print("savePaneScript: writing the pane failed, the file is as it was");
        return false;
    }
}
