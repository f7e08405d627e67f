// PX_View_IModalMessageBox: a message box drawn inside the editor above a blocker pane. The view
// manager queues boxes, owns them from then on and shows one at a time on its tick; the box's
// buttons send commands that the view manager routes back to the current box.
// editor thread only.
#pragma once

#include <string>

class PX_ViewMan;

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
    virtual void init(PX_ViewMan* viewMan) = 0;
    virtual void onConfirmButtonClicked() = 0;
    virtual void onAbortButtonClicked() = 0;
    virtual void onDisagreeButtonClicked() = 0;
    // Hides the box, then marks it closed.
    virtual void close() = 0;
    // The layout text of the box's panel.
    virtual const char* getDescription() = 0;
    virtual bool isClosed() = 0;
};

// The box that reports a base-latency reset (the audio side's "COM_LATENCY_EMERGENCY"). Until the
// in-editor boxes draw their panel, it keeps its texts and its state only: shown, hidden, closed.
class PX_View_BaseLatencyEmergencyMessageBox : public PX_View_IModalMessageBox {
public:
    explicit PX_View_BaseLatencyEmergencyMessageBox(PX_ViewMan* viewMan) : viewMan(viewMan) {}
    std::string getTitle() override { return "Base Latency Reset"; }
    std::string getText() override;
    std::string getConfirmText() override { return "OK"; }
    void show(PX_ViewMan*) override { shown = true; }
    void hide() override { shown = false; }
    void init(PX_ViewMan* manager) override { viewMan = manager; }
    void onConfirmButtonClicked() override { close(); }
    void onAbortButtonClicked() override { close(); }
    void onDisagreeButtonClicked() override { close(); }
    void close() override {
        hide();
        closed = true;
    }
    const char* getDescription() override { return ""; }
    bool isClosed() override { return closed; }
    bool isShown() const { return shown; }

private:
    PX_ViewMan* viewMan = nullptr;
    bool shown = false;
    bool closed = false;
};
