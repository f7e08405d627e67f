// Modal message boxes: a panel drawn inside the editor above a blocker pane that swallows the
// clicks aimed at the rest of the editor. The view manager queues boxes, owns them from then on
// and shows one at a time on its tick (init, then show); the box's buttons send commands ('mmCC'
// confirm, 'mmDC' and 'mmAC') that the view manager routes back to the current box, which it then
// closes; the next tick deletes a closed box.
//
// The panel is a skin text held in the program (the box's description), parsed onto the blocker
// pane each time a box is shown: a box pane with a headline bar, a headline and a message label
// and an OK button. A panel left from an earlier box is deleted first.
// editor thread only.
#pragma once

#include <cstdint>
#include <string>

class PX_Object;
class PX_ViewMan;
class PX_ViewControl;

class PX_View_IModalMessageBox {
public:
    virtual ~PX_View_IModalMessageBox() = default;
    virtual std::string getTitle() = 0;
    virtual std::string getText() = 0;
    virtual std::string getConfirmText() = 0;
    virtual std::string getAbortText() { return "Cancel"; }
    virtual std::string getDisagreeText() { return "No"; }
    virtual void show(PX_ViewMan* viewMan) = 0;
    virtual void hide() = 0;
    // True when the box found everything it draws on; a box that answers false is not shown.
    virtual bool init(PX_ViewMan* viewMan) = 0;
    virtual void onConfirmButtonClicked() = 0;
    virtual void onAbortButtonClicked() = 0;
    virtual void onDisagreeButtonClicked() = 0;
    // Hides the box, then marks it closed.
    virtual void close() = 0;
    // The layout text of the box's panel.
    virtual const char* getDescription() = 0;
    virtual bool isClosed() = 0;
    // A control of the editor is going (message 31): a box that keeps control pointers drops it.
    virtual void controlGoing(const PX_Object*) {}
};

// The layout of a box: whether it has abort and disagree buttons, and the panel's skin text.
struct PX_MessageBoxDescription {
    bool hasAbortButton = false;
    bool hasDisagreeButton = false;
    const char* layoutText = "";
};

class PX_View_BaseModalMessageBox : public PX_View_IModalMessageBox {
public:
    // The one description of the built-in boxes: no abort or disagree button, the built-in panel.
    static const PX_MessageBoxDescription sharedDescription;

    PX_View_BaseModalMessageBox(PX_ViewMan* viewMan, std::string title, std::string text,
                                std::string confirmText,
                                const PX_MessageBoxDescription* description = &sharedDescription);

    std::string getTitle() override { return title; }
    std::string getText() override { return text; }
    std::string getConfirmText() override { return confirmText; }
    // Centres the box pane on the blocker pane, shows the buttons, the labels and the blocker,
    // and puts the blocker in the overlay list by its z-level.
    void show(PX_ViewMan* viewMan) override;
    // Hides the blocker pane with its subtree and takes it out of the overlay list.
    void hide() override;
    // Makes the blocker pane when there is none, deletes a box pane left from an earlier box,
    // parses the panel onto the blocker and finds every control by name, giving the labels their
    // texts. Each missing control is logged; false when one is missing.
    bool init(PX_ViewMan* viewMan) override;
    void onConfirmButtonClicked() override {}
    void onAbortButtonClicked() override { closed = true; }
    void onDisagreeButtonClicked() override {}
    void close() override;
    const char* getDescription() override { return description ? description->layoutText : ""; }
    bool isClosed() override { return closed; }
    void controlGoing(const PX_Object* object) override;

    PX_ViewControl* getBlockerPane() const { return blockerPane; }
    PX_ViewControl* getBoxPane() const { return boxPane; }

protected:
    const PX_MessageBoxDescription* description;
    std::string title;
    std::string text;
    std::string confirmText;
    PX_ViewMan* viewMan;
    bool closed = false;
    PX_ViewControl* blockerPane = nullptr;
    PX_ViewControl* boxPane = nullptr;
    PX_ViewControl* abortButton = nullptr;
    PX_ViewControl* confirmButton = nullptr;
    PX_ViewControl* disagreeButton = nullptr;
    PX_ViewControl* abortLabel = nullptr;
    PX_ViewControl* confirmLabel = nullptr;
    PX_ViewControl* disagreeLabel = nullptr;
    PX_ViewControl* headlineLabel = nullptr;
    PX_ViewControl* messageLabel = nullptr;

private:
    // The control of that name below the root; logged when missing.
    PX_ViewControl* find(const char* controlName, bool* complete);
    // Finds the label and gives it the text.
    PX_ViewControl* findLabel(const char* controlName, const std::string& labelText, bool* complete);
};

// A box with a title, a text and an "OK" button.
class PX_View_SimpleMessageBox : public PX_View_BaseModalMessageBox {
public:
    PX_View_SimpleMessageBox(PX_ViewMan* viewMan, const char* title, const char* text);
    // Both log the button and mark the box closed; disagree only logs.
    void onConfirmButtonClicked() override;
    void onAbortButtonClicked() override;
    void onDisagreeButtonClicked() override;
};

// The box that reports a base-latency reset (the audio side's "COM_LATENCY_EMERGENCY").
class PX_View_BaseLatencyEmergencyMessageBox : public PX_View_BaseModalMessageBox {
public:
    explicit PX_View_BaseLatencyEmergencyMessageBox(PX_ViewMan* viewMan);
    void onConfirmButtonClicked() override;
    void onAbortButtonClicked() override;
    void onDisagreeButtonClicked() override;
};
