/*
 * Implements the modal box classes declared with the interface. init asks the view manager for the
 * modal layer, finds the blocker pane under the root by name, destroys any box pane still there
 * and loads the description's layout onto the blocker. It then looks up each control by name and
 * gives the labels their texts, so every pointer that show, hide and controlGoing use comes from
 * that lookup. show centres the box pane on the blocker and makes the parts visible; hide makes
 * the blocker invisible; close hides and then sets closed. The two concrete boxes fix their texts
 * and log button clicks, closing on confirm and abort.
 */
#include "PX_View/core/PX_View_IModalMessageBox.h"

#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <utility>

namespace {

// The panel of the built-in boxes; "*placeholder*" becomes the blocker pane's name.
constexpr char kLayoutText[] =
    "/********************************************************\n"
    "*                                                       *\n"
    "*\t\t\t\t\t Controls                            *\n"
    "*                                                       *\n"
    "********************************************************/\n"
    "\n"
    "CONTROL type='Pane' name='ModalMessageBoxPane' bounds='168.00 98.00 290.00 220.00' "
    "parent='*placeholder*' "
    "layerMask='1'\n"
    "PROPERTY control='ModalMessageBoxPane' name='colours' id='0' value='grey40'\n"
    "PROPERTY control='ModalMessageBoxPane' name='colours' id='1' value='none'\n"
    "PROPERTY control='ModalMessageBoxPane' name='colours' id='2' value='none'\n"
    "PROPERTY control='ModalMessageBoxPane' name='colours' id='3' value='none'\n"
    "PROPERTY control='ModalMessageBoxPane' name='graphics' id='0' value='none'\n"
    "PROPERTY control='ModalMessageBoxPane' name='layer' id='0' value='Layer 1'\n"
    "\n"
    "CONTROL type='Pane' name='Pane 5891' bounds='0.00 0.00 290.00 34.00' parent='ModalMessageBoxPane' "
    "layerMask='1'\n"
    "PROPERTY control='Pane 5891' name='colours' id='0' value='orange'\n"
    "PROPERTY control='Pane 5891' name='colours' id='1' value='none'\n"
    "PROPERTY control='Pane 5891' name='colours' id='2' value='none'\n"
    "PROPERTY control='Pane 5891' name='colours' id='3' value='none'\n"
    "PROPERTY control='Pane 5891' name='graphics' id='0' value='none'\n"
    "PROPERTY control='Pane 5891' name='layer' id='0' value='Layer 1'\n"
    "\n"
    "CONTROL type='Label' name='ModalMessageHeadlineLabel' bounds='10.00 2.00 270.00 30.00' "
    "parent='ModalMessageBoxPane' layerMask='1'\n"
    "PROPERTY control='ModalMessageHeadlineLabel' name='colours' id='1' value='white'\n"
    "PROPERTY control='ModalMessageHeadlineLabel' name='labeltext' id='0' value='headline'\n"
    "\n"
    "CONTROL type='Label' name='ModalMessageMessageLabel' bounds='15.00 56.00 265.00 115.00' "
    "parent='ModalMessageBoxPane' layerMask='1'\n"
    "PROPERTY control='ModalMessageMessageLabel' name='colours' id='1' value='white'\n"
    "PROPERTY control='ModalMessageMessageLabel' name='labeltext' id='0' value='this is an important "
    "message'\n"
    "PROPERTY control='ModalMessageMessageLabel' name='fitTextToRect' id='0' value='yes'\n"
    "\n"
    "CONTROL type='Button On-Off' name='ModalMessageConfirmButton' bounds='75.00 180.00 140.00 30.00' "
    "parent='ModalMessageBoxPane' layerMask='1'\n"
    "PROPERTY control='ModalMessageConfirmButton' name='colours' id='0' value='none'\n"
    "PROPERTY control='ModalMessageConfirmButton' name='colours' id='1' value='greyA0'\n"
    "PROPERTY control='ModalMessageConfirmButton' name='colours' id='2' value='none'\n"
    "PROPERTY control='ModalMessageConfirmButton' name='colours' id='3' value='none'\n"
    "PROPERTY control='ModalMessageConfirmButton' name='colours' id='4' value='none'\n"
    "PROPERTY control='ModalMessageConfirmButton' name='graphics' id='0' value='none'\n"
    "PROPERTY control='ModalMessageConfirmButton' name='graphics' id='1' value='none'\n"
    "PROPERTY control='ModalMessageConfirmButton' name='graphics' id='2' value='none'\n"
    "PROPERTY control='ModalMessageConfirmButton' name='graphics' id='3' value='none'\n"
    "PROPERTY control='ModalMessageConfirmButton' name='ActionID' id='1' value='6D6D4343'\n"
    "\n"
    "CONTROL type='Label' name='ModalMessageConfirmLabel' bounds='22.00 5.00 96.00 20.00' "
    "parent='ModalMessageConfirmButton' layerMask='ffffffff'\n"
    "PROPERTY control='ModalMessageConfirmLabel' name='colours' id='1' value='trans white'\n"
    "PROPERTY control='ModalMessageConfirmLabel' name='labeltext' id='0' value='OK'\n"
    "PROPERTY control='ModalMessageConfirmLabel' name='parentLabel' id='0' value='yes'\n"
    "PROPERTY control='ModalMessageConfirmLabel' name='clickThrough' id='0' value='yes'\n"
    "PROPERTY control='ModalMessageConfirmLabel' name='clickThrough' id='0' value='YES'\n"
    "\n"
    "/********************************************************\n"
    "*                                                       *\n"
    "*\t\t\t\t\tProperties                           *\n"
    "*                                                       *\n"
    "********************************************************/\n"
    "PROPERTY control='ModalMessageBoxPane' name='BlendMode' id='0' value='normal'\n"
    "PROPERTY control='ModalMessageBoxPane' name='Radius' id='0' value='12.00'\n"
    "PROPERTY control='ModalMessageBoxPane' name='isAboveOverlays' id='0' value='NO'\n"
    "PROPERTY control='Pane 5891' name='BlendMode' id='0' value='normal'\n"
    "PROPERTY control='Pane 5891' name='Radius' id='0' value='12.00'\n"
    "PROPERTY control='Pane 5891' name='isAboveOverlays' id='0' value='NO'\n"
    "PROPERTY control='ModalMessageHeadlineLabel' name='FontSize' id='0' value='18.00'\n"
    "PROPERTY control='ModalMessageMessageLabel' name='FontSize' id='0' value='12.00'\n"
    "PROPERTY control='ModalMessageMessageLabel' name='FontAlignment' id='0' value='0'\n"
    "PROPERTY control='ModalMessageMessageLabel' name='FontVAlignment' id='0' value='0'\n"
    "PROPERTY control='ModalMessageConfirmLabel' name='FontSize' id='0' value='14.00'\n";

// kBoxPaneName must match the first CONTROL in kLayoutText. The blocker name is passed to
// loadScriptText for the layout's placeholder parent.
constexpr const char* kBlockerPaneName = "ModalMessageBlockerPane";
constexpr const char* kBoxPaneName = "ModalMessageBoxPane";

PX_ViewControl* findBelow(PX_ViewMan* viewMan, const char* controlName) {
    // Returns null when there is no view manager, no root or no match, and also when the match is
    // not a PX_ViewControl.
    PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
    return root ? dynamic_cast<PX_ViewControl*>(root->findByName32(controlName)) : nullptr;
}

// The disposed mark on the control and its subtree: each then leaves the chains and is forgotten
// by whoever keeps it when it is destroyed.
void markDisposed(PX_ViewControl* control) {
    // Marks the control, then walks its children depth-first through the firstChild and next
    // links. A child that is not a view control is skipped, and so is its subtree.
    control->setDisposed(true);
    for (PX_Tree* child = control->firstChild; child; child = child->next)
        if (auto* childControl = dynamic_cast<PX_ViewControl*>(child)) markDisposed(childControl);
}

// Takes the control out of the tree and destroys it with its subtree, as a deleted control goes.
void destroyControl(PX_ViewControl* control) {
    // The control is invalidated while it is still linked, then unlinked so the tree no longer
    // reaches it, then marked with its subtree before the delete.
    control->invalidate();
    control->unlink();
    markDisposed(control);
    delete control;
}

void setVisible(PX_ViewControl* control, bool on) {
    // Null controls are skipped, so show can pass pointers that init failed to find.
    if (control) control->setVisible(on, -1, false);
}

} // namespace

// Both flags are false, matching kLayoutText, which defines only a confirm button and its label.
const PX_MessageBoxDescription PX_View_BaseModalMessageBox::sharedDescription = {false, false, kLayoutText};

// The description is kept as a pointer, so it must outlive the box; the static sharedDescription
// does.
PX_View_BaseModalMessageBox::PX_View_BaseModalMessageBox(PX_ViewMan* viewMan, std::string title,
                                                         std::string text, std::string confirmText,
                                                         const PX_MessageBoxDescription* description)
    : description(description), title(std::move(title)), text(std::move(text)),
      confirmText(std::move(confirmText)), viewMan(viewMan) {}

// Clears *complete on a miss and never sets it back, so one missing control makes init return
// false. The log names init, its only caller through this and findLabel.
PX_ViewControl* PX_View_BaseModalMessageBox::find(const char* controlName, bool* complete) {
    PX_ViewControl* control = findBelow(viewMan, controlName);
    if (!control) {
        PX_STD::print("Error! PX_View_BaseModalMessageBox::init can't find %s", controlName);
        *complete = false;
    }
    return control;
}

PX_ViewControl* PX_View_BaseModalMessageBox::findLabel(const char* controlName, const std::string& labelText,
                                                       bool* complete) {
    PX_ViewControl* label = find(controlName, complete);
    // The text is set only when the control is a PX_CaptionLabel. Any other control found keeps
    // its text and still counts as found.
    if (auto* caption = dynamic_cast<PX_CaptionLabel*>(label)) caption->setText(labelText.c_str());
    return label;
}

bool PX_View_BaseModalMessageBox::init(PX_ViewMan* manager) {
    // A null manager keeps the one given at construction. With neither, nothing is built and init
    // returns false.
    if (manager) viewMan = manager;
    if (!viewMan) return false;
    viewMan->createModalLayer();
    bool complete = true;
    blockerPane = findBelow(viewMan, kBlockerPaneName);
    if (blockerPane) {
        // A box pane left by an earlier box is destroyed before loading, so only one pane of that
        // name stays under the root for the lookups below.
        if (PX_ViewControl* old = findBelow(viewMan, kBoxPaneName)) destroyControl(old);
        const char* layout = getDescription();
        viewMan->loadScriptText(layout, -1, false, kBlockerPaneName);
    } else {
        // Without a blocker nothing is loaded, but the lookups below still run, so each missing
        // control is logged.
        PX_STD::print("Error! PX_View_BaseModalMessageBox::init can't find %s", kBlockerPaneName);
        complete = false;
    }
    // A description that sets either flag must supply the abort or disagree controls under the
    // names used below.
    const bool withAbort = description && description->hasAbortButton;
    const bool withDisagree = description && description->hasDisagreeButton;
    boxPane = find(kBoxPaneName, &complete);
    if (withAbort) {
        abortButton = find("ModalMessageAbortButton", &complete);
        abortLabel = findLabel("ModalMessageAbortLabel", getAbortText(), &complete);
    }
    confirmButton = find("ModalMessageConfirmButton", &complete);
    if (withDisagree) {
        disagreeButton = find("ModalMessageDisagreeButton", &complete);
        disagreeLabel = findLabel("ModalMessageDisagreeLabel", getDisagreeText(), &complete);
    }
    // The labels take their texts from the virtual getters, so a subclass that overrides getTitle
    // or getConfirmText changes the panel.
    confirmLabel = findLabel("ModalMessageConfirmLabel", getConfirmText(), &complete);
    headlineLabel = findLabel("ModalMessageHeadlineLabel", getTitle(), &complete);
    messageLabel = findLabel("ModalMessageMessageLabel", getText(), &complete);
    return complete;
}

void PX_View_BaseModalMessageBox::show(PX_ViewMan*) {
    // Both panes are needed, so a box whose init did not find them shows nothing.
    if (!blockerPane || !boxPane) return;
    setVisible(boxPane, true);
    const PX_Rect blocker = blockerPane->getBounds();
    const PX_Rect box = boxPane->getBounds();
    // The box pane's position relative to the blocker pane.
    const PX_Point centred{blocker.x + blocker.w / 2.0f - box.w / 2.0f,
                           blocker.y + blocker.h / 2.0f - box.h / 2.0f};
    // Example: a blocker at 0,0 of 800 by 600 and a 290 by 220 box at 168,98 give the target
    // 255,190, a move of 87,92.
    boxPane->moveBy(centred.x - box.x, centred.y - box.y, false, false);
    for (PX_ViewControl* control : {confirmButton, confirmLabel, headlineLabel, messageLabel})
        setVisible(control, true);
    if (description && description->hasAbortButton)
        for (PX_ViewControl* control : {abortButton, abortLabel}) setVisible(control, true);
    if (description && description->hasDisagreeButton)
        for (PX_ViewControl* control : {disagreeLabel, disagreeButton}) setVisible(control, true);
    setVisible(blockerPane, true);
    // Only a blocker with a non-zero z-level goes into the overlay list. The call with false, the
    // same call hide makes, comes before the call with true.
    if (blockerPane->getZLevel() != 0 && viewMan) {
        viewMan->addOverlay(blockerPane, false, 0);
        viewMan->addOverlay(blockerPane, true, 0);
    }
    blockerPane->invalidate();
}

void PX_View_BaseModalMessageBox::hide() {
    if (!blockerPane) return;
    // The blocker is invalidated while it is still visible, then hidden with its subtree.
    blockerPane->invalidate();
    blockerPane->setVisible(false, -1, false);
    if (blockerPane->getZLevel() != 0 && viewMan) viewMan->addOverlay(blockerPane, false, 0);
}

void PX_View_BaseModalMessageBox::close() {
    // closed is set after hide, and isClosed reports it. A button handler may already have set it.
    hide();
    closed = true;
}

void PX_View_BaseModalMessageBox::controlGoing(const PX_Object* object) {
    // Each kept pointer equal to the departing control is nulled; show then returns early for a
    // missing pane, and setVisible skips null parts.
    for (PX_ViewControl** kept : {&blockerPane, &boxPane, &abortButton, &confirmButton, &disagreeButton,
                                  &abortLabel, &confirmLabel, &disagreeLabel, &headlineLabel, &messageLabel})
        if (*kept && static_cast<const PX_Object*>(*kept) == object) *kept = nullptr;
}

//--- the two boxes ---------------------------------------------------------------------------------

namespace {

// What both boxes do on an answer: log it, and for confirm and abort mark the box closed.
void answered(const char* handler, bool closes, bool* closed) {
    PX_STD::print("%s", handler);
    // Only the confirm and abort handlers pass true.
    if (closes) *closed = true;
}

} // namespace

// Null title or text becomes an empty string; the confirm text is "OK" and the description is the
// shared built-in one.
PX_View_SimpleMessageBox::PX_View_SimpleMessageBox(PX_ViewMan* viewMan, const char* title, const char* text)
    : PX_View_BaseModalMessageBox(viewMan, title ? title : "", text ? text : "", "OK") {}

void PX_View_SimpleMessageBox::onConfirmButtonClicked() {
    // Confirm and abort both close the box.
    answered("onConfirmButtonClicked", true, &closed);
}

void PX_View_SimpleMessageBox::onAbortButtonClicked() {
    answered("onAbortButtonClicked", true, &closed);
}

void PX_View_SimpleMessageBox::onDisagreeButtonClicked() {
    // Disagree only logs, and the built-in layout has no disagree button.
    answered("onDisagreeButtonClicked", false, &closed);
}

// Fixed title, message and "OK" confirm text on the shared built-in layout.
PX_View_BaseLatencyEmergencyMessageBox::PX_View_BaseLatencyEmergencyMessageBox(PX_ViewMan* viewMan)
    : PX_View_BaseModalMessageBox(
          viewMan, "Base Latency Reset",
          "'Base Latency' was reset to the default setting of '16 samples' due to your host sending "
          "irregular "
          "buffer sizes.\n\nFor more information refer to the manual section Configuration > Audio > Base "
          "Latency\n",
          "OK") {}

void PX_View_BaseLatencyEmergencyMessageBox::onConfirmButtonClicked() {
    // The same answers as the simple box: confirm closes the box.
    answered("onConfirmButtonClicked", true, &closed);
}

void PX_View_BaseLatencyEmergencyMessageBox::onAbortButtonClicked() {
    // Abort closes the box.
    answered("onAbortButtonClicked", true, &closed);
}

void PX_View_BaseLatencyEmergencyMessageBox::onDisagreeButtonClicked() {
    // Disagree only logs.
    answered("onDisagreeButtonClicked", false, &closed);
}
