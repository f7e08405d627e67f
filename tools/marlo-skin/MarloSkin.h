// MarloSkin: Marlo's editor skin made from the product's parameter table. The layout is described
// as skin lines, read by a headless view manager over the product's core (the editor's own start-up
// with the description as the product skin) and written back with the view manager's own writer,
// so the file is in the reader's format by construction. tools/marlo-skin writes the checked-in
// file Marlo/Resources/Scripts/Marlo.txt; the bridge tests compare it with a fresh generation.
#pragma once

#include <string>

class PX_View_Interface;

namespace MarloSkin {

// The editor's size at 100 %, the hosts' default.
constexpr int kWidth = 920;
constexpr int kHeight = 680;

// The layout as skin lines over the parameters of module "Marlo" the bridge lists; empty, with the
// reason in `error`, when a parameter of the table has no place in it or a placed one is gone.
std::string describe(PX_View_Interface& bridge, std::string& error);

// Builds the tree over a fresh core in a headless view manager and writes it to `path` (through
// the writer's temporary file and rename). `scratchFolder` holds the description while it is read.
// False with a reason in `error`.
bool generate(const std::string& path, const std::string& scratchFolder, std::string& error);

} // namespace MarloSkin
