// The Save Preset dialog and the "Preset exists" question of the window system's view manager: the
// texts the dialog shows and what its answer writes, through the preset-dialog presenter.
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/x11/PX_AGG_ViewMan.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <vector>

namespace {

// The text cut to capacity - 1 bytes (never half a UTF-8 character), unescaped.
std::string unescaped(const std::string& text, int32_t capacity) {
    // The buffer is zero-filled, so whatever StrncpyWhole copies is always followed by a
    // terminator, and the returned string ends at the first zero byte left after unescaping in
    // place.
    std::vector<char> buffer(static_cast<size_t>(capacity), '\0');
    PX_STD::StrncpyWhole(buffer.data(), text.c_str(), capacity);
    PX_STD::unescape(buffer.data());
    return buffer.data();
}

// The text escaped within capacity bytes, its terminator included (a cut is logged).
std::string escaped(const std::string& text, int32_t capacity) {
    // Escaping works inside the same capacity-sized buffer, so it is bounded by the field size the
    // parameter can hold rather than by the length of the input.
    std::vector<char> buffer(static_cast<size_t>(capacity), '\0');
    PX_STD::StrncpyWhole(buffer.data(), text.c_str(), capacity);
    PX_STD::escape(buffer.data(), capacity);
    return buffer.data();
}

} // namespace

// Selects the module, closes whatever dialog is open, then fills the fields from the current
// preset name and three consecutive text parameters before handing them to the presenter.
// savePresetOpen becomes true only when the presenter opens the dialog, so a finish or cancel that
// arrives otherwise is ignored.
void PX_AGG_ViewMan::showSavePresetDialog(const char* module) {
    if (!viewInterface) return;
    viewInterface->selectModule(module);
    // One dialog at a time: an open text entry ends as cancelled, an open Save Preset dialog goes.
    if (getTextEntryCount() > 0) abortTextInput();
    if (savePresetOpen) forgetSavePresetDialog();

    PX_SavePresetFields fields;
    const char* presetName = viewInterface->getCurrentPresetName(module);
    // A missing or empty preset name is shown as "untitled".
    fields.name = presetName && presetName[0] ? presetName : "untitled";
    const ParameterInfo* author = viewInterface->findParameter("PCore", "MetaA");
    // -1 marks that the parameter was not found; the author, description and usage then keep their
    // defaults and only the name is filled in.
    const int32_t authorId = author ? author->ParamID : -1;
    PX_STD::print("PCore:MetaA is id %d", authorId);
    if (author) {
        std::string stored = viewInterface->readTextParameter(authorId);
        // An empty stored author falls back to the default author, which finishSavePresetDialog
        // sets to the last author typed.
        if (stored.empty() && getDefaultAuthor()) stored = getDefaultAuthor();
        fields.author = unescaped(stored, kAuthorSize);
        PX_STD::print("storedAuthor %s", fields.author.c_str());
        // Description and usage are read from the two ids after MetaA's id, so an author at id 40
        // puts them at 41 and 42; finishSavePresetDialog writes them back in the same layout.
        fields.description = unescaped(viewInterface->readTextParameter(authorId + 1), kDescriptionSize);
        fields.usage = unescaped(viewInterface->readTextParameter(authorId + 2), kUsageSize);
    }
    if (!presetDialogPresenter || !presetDialogPresenter->openSavePreset(this, fields)) {
        PX_STD::print("PX_AGG_ViewMan::showSavePresetDialog: no Save Preset dialog; nothing saved");
        return;
    }
    savePresetOpen = true;
}

// Takes the fields the user typed, closes the dialog, writes the three escaped texts to
// consecutive parameters and saves the preset under the typed name.
void PX_AGG_ViewMan::finishSavePresetDialog(const PX_SavePresetFields& typed) {
    if (!savePresetOpen) {
        PX_STD::print("PX_AGG_ViewMan::finishSavePresetDialog: no Save Preset dialog is open");
        return;
    }
    // The dialog is closed before anything is written, so the presenter is told to close even when
    // viewInterface is missing.
    forgetSavePresetDialog();
    if (!viewInterface) return;
    std::vector<char> name(kPresetNameSize, '\0');
    PX_STD::StrncpyWhole(name.data(), typed.name.c_str(), kPresetNameSize);
    const std::string author = escaped(typed.author, kAuthorSize);
    const std::string description = escaped(typed.description, kDescriptionSize);
    const std::string usage = escaped(typed.usage, kUsageSize);
    PX_STD::print("MetaA'%s'\n", author.c_str());
    PX_STD::print("MetaD'%s'\n", description.c_str());
    PX_STD::print("MetaU'%s'\n", usage.c_str());
    if (const ParameterInfo* first = viewInterface->findParameter("PCore", "MetaA")) {
        // The order matches the parameter ids: first + 0 is author, + 1 is description and + 2 is
        // usage. The size + 1 passed with each text writes its terminating zero as well.
        const std::string* texts[] = {&author, &description, &usage};
        for (int32_t i = 0; i < 3; ++i)
            writeParameterBlock(viewInterface->getParameterInfo(first->ParamID + i, false), texts[i]->c_str(),
                                texts[i]->size() + 1);
    } else {
        PX_STD::print("PX_AGG_ViewMan: no PCore:MetaA; the preset's texts are not written");
    }
    // The default author is updated even when the parameters are missing, so it still pre-fills
    // the next dialog.
    setDefaultAuthor(author.c_str());
    // With an empty name, the texts are written but no preset is saved.
    if (name[0]) viewInterface->saveModulePreset(name.data(), false);
}

void PX_AGG_ViewMan::cancelSavePresetDialog() {
    if (savePresetOpen) forgetSavePresetDialog();
}

void PX_AGG_ViewMan::forgetSavePresetDialog() {
    savePresetOpen = false;
    if (presetDialogPresenter) presetDialogPresenter->closeSavePreset();
}

// Answers 0 to 2 from the presenter are passed through unchanged. A missing presenter (-1) or an
// answer outside that range becomes 0, which is logged as cancelled.
int32_t PX_AGG_ViewMan::askPresetExists() {
    const int32_t answer = presetDialogPresenter ? presetDialogPresenter->askPresetExists() : -1;
    if (answer >= 0 && answer <= 2) return answer;
    PX_STD::print("PX_AGG_ViewMan::askPresetExists: the question cannot be shown; cancelled");
    return 0;
}
