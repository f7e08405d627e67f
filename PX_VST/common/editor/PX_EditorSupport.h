// What the three host editors (VST 3 view, VST 2.4 editor, AAX GUI) do alike when they open: the
// view manager's resource folders from the product's data folder, and the child window made only
// when its preconditions hold, so that nothing is thrown to a host. editor thread only.
#pragma once

#include <cstdint>
#include <memory>

struct PX_PluginInfo;
class PX_ViewMan;
class PX_WindowsWindow;

namespace PX_EditorSupport {

// The default editor size before a skin gives its own.
constexpr int32_t kDefaultWidth = 920;
constexpr int32_t kDefaultHeight = 680;

// Sets the folders "<data>Scripts/", "<data>Images/" and "<data>Fonts/" (slots 3, 4, 5) of the
// product's data folder (maker and product of the record); logs and sets nothing when the folder
// cannot be had.
void setResourceFolders(PX_ViewMan& viewMan, const PX_PluginInfo& info);

// The child window of the host's window `parent` with the size; null (logged) when the arguments
// cannot make one. A window whose display could not be opened is kept (it does nothing).
std::unique_ptr<PX_WindowsWindow> openWindow(int32_t width, int32_t height, unsigned long parent,
                                             PX_ViewMan* viewMan);

} // namespace PX_EditorSupport
