/*
 * Prepares what an editor needs before it shows: the view manager's script, image and font folders
 * under the product's data folder, and a child window that is built only after
 * PX_WindowsWindow::canOpen accepts the arguments.
 */
#include "PX_VST/common/editor/PX_EditorSupport.h"

#include "PX_Files/PX_Directory.h"
#include "PX_Files/PX_Folders.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/x11/PX_WindowsWindow.h"
#include "PlexarFrame/core/PX_PluginInfo.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <string>

namespace PX_EditorSupport {

void setResourceFolders(PX_ViewMan& viewMan, const PX_PluginInfo& info) {
    PX_Directory data;
    const PX_FileErr error =
        getSpecialFolder(data, PX_FOLDER_DATA, 0, PX_String(info.makerName), PX_String(info.productName));
    // On failure it returns before any setFolder call, so the view manager keeps whatever folders
    // it had.
    if (error != 0) {
        PX_STD::print("editor: no data folder (error %d); the editor has no resources", error);
        return;
    }
    std::string folder = data.systemPath();
    // This leaves exactly one slash before the subfolder: "/data" and "/data/" both give
    // "/data/Scripts/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    viewMan.setFolder(PX_ViewMan::kFolderScripts, (folder + "Scripts/").c_str());
    viewMan.setFolder(PX_ViewMan::kFolderImages, (folder + "Images/").c_str());
    viewMan.setFolder(PX_ViewMan::kFolderFonts, (folder + "Fonts/").c_str());
}

std::unique_ptr<PX_WindowsWindow> openWindow(int32_t width, int32_t height, unsigned long parent,
                                             PX_ViewMan* viewMan) {
    // A size or parent that canOpen rejects yields null without constructing a window.
    if (!PX_WindowsWindow::canOpen(width, height, parent, viewMan)) return nullptr;
    return std::make_unique<PX_WindowsWindow>(width, height, parent, viewMan);
}

} // namespace PX_EditorSupport
