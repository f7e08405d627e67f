# The user's installation of the plug-in modules, sourced by build.sh (./build.sh install) and by
# its test. Bash; every step stops at its first failure.

# Installs the VST 3 bundle and the VST 2.4 module of the build tree DIR into the user folders of
# HOME where Linux hosts look for them: HOME/.vst3/Marlo.vst3 (every VST 3 host), HOME/.vst/Marlo.so
# (the usual VST 2.4 folder) and HOME/.lxvst/Marlo.so (Ardour's), the last a symbolic link to the
# file in .vst, so that one module serves both. Each file is copied beside its place and renamed
# over the old one, so a host never finds half a module; an older copy in .lxvst gives way to the
# link. Prints what it installed.
install_modules() { # install_modules DIR HOME
  local dir=$1 home=$2
  [ -d "$dir/Marlo.vst3" ] || { echo "install: no VST 3 bundle $dir/Marlo.vst3" >&2; return 1; }
  [ -f "$dir/vst/Marlo.so" ] || { echo "install: no VST 2.4 module $dir/vst/Marlo.so" >&2; return 1; }
  mkdir -p "$home/.vst3" "$home/.vst" "$home/.lxvst" || return 1
  rm -rf "$home/.vst3/Marlo.vst3.new"
  cp -R "$dir/Marlo.vst3" "$home/.vst3/Marlo.vst3.new" || return 1
  rm -rf "$home/.vst3/Marlo.vst3"
  mv "$home/.vst3/Marlo.vst3.new" "$home/.vst3/Marlo.vst3" || return 1
  cp "$dir/vst/Marlo.so" "$home/.vst/.Marlo.so.new" || return 1
  mv -f "$home/.vst/.Marlo.so.new" "$home/.vst/Marlo.so" || return 1
  ln -sfn ../.vst/Marlo.so "$home/.lxvst/.Marlo.so.new" || return 1
  mv -fT "$home/.lxvst/.Marlo.so.new" "$home/.lxvst/Marlo.so" || return 1
  echo "installed: $home/.vst3/Marlo.vst3, $home/.vst/Marlo.so, $home/.lxvst/Marlo.so (a link to the one in .vst)"
}
