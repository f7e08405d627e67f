#!/usr/bin/env bash
# One entry point for every job of the tree. Each command installs what it needs
# (Debian packages), configures and builds before it runs.
#   ./build.sh test     build the test tree (ASan + UBSan, warnings as errors), check
#                       formatting, run every test through ctest; then the stress program's
#                       short form in a ThreadSanitizer build of what it needs (build/tsan)
#   ./build.sh render [ARGS]
#                       run audio through Marlo with the offline renderer (paths are taken
#                       from the folder the command runs in); without ARGS it renders the demo
#                       to out/demo.wav. When the renderer is built and current, it runs at once.
#   ./build.sh bench    build the benchmarks optimised and run them all
#   ./build.sh fuzz [SECONDS]
#                       build the libFuzzer targets (clang, ASan + UBSan) and run each for
#                       SECONDS (default 60) from its seeds; a table of executions, executions
#                       per second and findings
#   ./build.sh stress [SECONDS]
#                       the host-like stress program (ctest label "stress") for SECONDS per case
#                       (default 90), in a ThreadSanitizer build, then in the AddressSanitizer and
#                       UBSan build of the test tree
#   ./build.sh hostcheck
#                       build the VST 3 bundle and the VST 2.4 module optimised and let a real
#                       host scan them: Ardour's VST 3 scanner (Debian's ardour, installed when
#                       missing) must list the class "Marlo" of "navo" with its category and its
#                       audio and MIDI ports, its VST 2 scanner the effect "Marlo" of "navo"; then
#                       a headless Ardour session (luasession) bounces a take through Marlo in
#                       Delay mode, which must agree with marlo-render of the same take to float
#                       rounding, is exported (ardour7-export, reported), saved and opened again:
#                       Marlo must still be in Delay mode and bounce the same again; then the
#                       same session through the VST 2.4 module (an LXVST plug-in). The
#                       scanners' and Ardour's logs must hold no line of Marlo's log
#   ./build.sh validate build the VST 3 bundle and the VST 2.4 module optimised and judge them with
#                       the checkers in ../shared/tools (PX_TOOLS_DIR): the VST 3 SDK's validator
#                       (-e), pluginval at strictness 10 on both (GUI tests on, under Xvfb) and the
#                       SDK's editor host opening and closing the editor, each with Marlo's skin
#                       installed in a home of its own (the editor host's window must have the
#                       skin's size); any failure fails it
#   ./build.sh install  build the VST 3 bundle and the VST 2.4 module optimised and install them
#                       for the user (~/.vst3/Marlo.vst3, ~/.vst/Marlo.so and a link to it in
#                       ~/.lxvst, where Ardour looks) with Marlo's skin
#                       (${XDG_DATA_HOME:-~/.local/share}/navo/Marlo/Data/Scripts/Marlo.txt)
#   ./build.sh format   reformat every source file of the tree in place
set -euo pipefail
CALLER=$PWD
cd "$(dirname "$0")"
ROOT=$PWD
# Jobs follow the CPUs this process may run on (nproc honours taskset and the affinity mask).
JOBS=${PX_JOBS:-$(nproc)}

# Every step of a command reports its wall seconds and the CPU seconds (user + system) of all it
# ran; with PX_PHASE_LOG set (.ci/run sets it) each step is also appended there as a line
# "NAME<tab>WALL<tab>CPU" for the closing table.
px_cpu_ticks() { # sets PX_TICKS to the CPU ticks of this shell's finished children (user + system)
  local stat fields
  read -r stat <"/proc/$BASHPID/stat"
  read -ra fields <<<"${stat##*) }"
  PX_TICKS=$((fields[13] + fields[14]))
}
phase() { # phase NAME COMMAND...
  local name=$1 status=0 start ticks
  shift
  start=$(date +%s%N)
  px_cpu_ticks
  ticks=$PX_TICKS
  # In a subshell of its own with errexit on, so a failing command inside a function still stops it.
  set +e
  (
    set -e
    "$@"
  )
  status=$?
  set -e
  px_cpu_ticks
  local wall cpu
  wall=$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.1f", (b - a) / 1e9 }')
  cpu=$(awk -v a="$ticks" -v b="$PX_TICKS" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f", (b - a) / hz }')
  printf 'build.sh: %-30s %9s s wall %9s s CPU%s\n' "$name" "$wall" "$cpu" \
    "$([ "$status" -eq 0 ] || echo " (failed, status $status)")" >&2
  [ -z "${PX_PHASE_LOG:-}" ] || printf '%s\t%s\t%s\n' "$name" "$wall" "$cpu" >>"$PX_PHASE_LOG"
  return "$status"
}

# Runs ctest in DIR with the arguments that follow and adds each test's own wall seconds (as
# ctest measured them) to PX_PHASE_LOG, marked "  test NAME".
ctest_run() { # ctest_run DIR [ctest arguments...]
  local dir=$1 status=0
  shift
  (cd "$dir" && ctest "$@") | tee "$dir/ctest-output.txt" || status=$?
  if [ -n "${PX_PHASE_LOG:-}" ]; then
    sed -n 's/^.*Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/  test \1\t\2\t-/p' "$dir/ctest-output.txt" >>"$PX_PHASE_LOG"
  fi
  return "$status"
}

PACKAGES=(cmake ninja-build g++ ccache clang-format
          libboost-test-dev libboost-thread-dev libboost-system-dev
          libboost-filesystem-dev libboost-date-time-dev libbenchmark-dev
          zlib1g-dev
          pkg-config libsndfile1-dev python3 libmsgpack-cxx-dev libgig-dev
          libpng-dev libx11-dev libxext-dev libagg-dev xvfb xdotool
          libfreetype-dev ttf-bitstream-vera fonts-dejavu-core)

install_packages() { phase "packages" install_missing_packages; }
install_missing_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "build.sh: installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

source_files() {
  git -C "$ROOT" ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' 2>/dev/null \
    | while read -r f; do [ -f "$f" ] && echo "$f"; done
}

check_format() {
  local files
  files=$(source_files)
  [ -z "$files" ] && return 0
  if ! echo "$files" | xargs clang-format --dry-run --Werror >/tmp/px-format.$$ 2>&1; then
    grep -E '^[^ ].*: (error|warning):' /tmp/px-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
    rm -f /tmp/px-format.$$
    echo "build.sh: run ./build.sh format" >&2
    return 1
  fi
  rm -f /tmp/px-format.$$
}

configure() { # configure DIR [cmake options...]
  local dir=$1; shift
  phase "configure ${dir#"$ROOT"/}" cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}

build() { # build DIR [ninja targets...]: DIR's targets (all without any), JOBS at a time
  local dir=$1; shift
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  phase "build ${dir#"$ROOT"/}" cmake --build "$dir" -j "$JOBS" "${targets[@]}"
}

# The tape's real-time factors ("xRealtime": audio seconds per CPU second) from the JSON of
# PX_Marlo_bench (names Marlo/<mode>/<rate>/<block frames>): a table per block length, one row
# per mode, one column per sample rate.
print_realtime_table() {
  python3 - "$1" <<'PY'
import json, sys
with open(sys.argv[1]) as f:
    runs = json.load(f).get("benchmarks", [])
table, modes, rates, blocks = {}, [], [], []
for run in runs:
    parts = run.get("name", "").split("/")
    if len(parts) != 4 or parts[0] != "Marlo" or "xRealtime" not in run:
        continue
    mode, rate, block = parts[1], int(parts[2]), int(parts[3])
    for seen, value in ((modes, mode), (rates, rate), (blocks, block)):
        if value not in seen:
            seen.append(value)
    table[(mode, rate, block)] = run["xRealtime"]
rates.sort()
for block in blocks:
    print()
    print("Marlo real-time factor (audio seconds per CPU second, one stereo instance, %d-frame blocks)" % block)
    print("%-8s" % "mode" + "".join("%10s" % ("%g kHz" % (r / 1000.0)) for r in rates))
    for mode in modes:
        cells = ("%10.1f" % table[(mode, r, block)] if (mode, r, block) in table else "%10s" % "-" for r in rates)
        print("%-8s" % mode + "".join(cells))
PY
}

# The offline renderer's own cost: CPU seconds (user + system) of rendering one file of SECONDS
# seconds of 48 kHz stereo (made here) with the tape in Studio mode, with its bypass switch on and
# with the tape module switched off in its circuit; the last two as shares of the first.
print_render_overhead() { # print_render_overhead RENDERER SECONDS
  python3 - "$1" "$2" <<'PY'
import math, os, resource, struct, subprocess, sys, tempfile, wave
renderer, seconds = sys.argv[1], int(sys.argv[2])
rate = 48000
with tempfile.TemporaryDirectory() as folder:
    source = os.path.join(folder, "in.wav")
    with wave.open(source, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(rate)
        second = b"".join(struct.pack("<hh", int(6000 * math.sin(2 * math.pi * 220 * i / rate)),
                                      int(6000 * math.sin(2 * math.pi * 330 * i / rate))) for i in range(rate))
        for _ in range(seconds):
            w.writeframes(second)
    def cpu(*settings):
        out = os.path.join(folder, "out.wav")
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run([renderer, "--tail", "0", *settings, source, out], check=True, stdout=subprocess.DEVNULL)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        os.remove(out)
        return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    studio = cpu("--set", "Marlo/mode=Studio")
    bypassed = cpu("--set", "Marlo/bypass=1")
    off = cpu("--set", "main/#Marlo=0")
    print()
    print("marlo-render, %d s of 48 kHz stereo, CPU seconds (user + system)" % seconds)
    print("%-28s %8.2f s" % ("Studio", studio))
    print("%-28s %8.2f s  %5.1f %% of Studio" % ("bypass switch on", bypassed, 100 * bypassed / studio))
    print("%-28s %8.2f s  %5.1f %% of Studio" % ("tape module off", off, 100 * off / studio))
PY
}

# Runs every fuzz target of DIR for SECONDS, PX_JOBS at a time, each from a working corpus in
# DIR (the stored seeds and regression inputs read along), and prints one row per target.
# Findings are kept in DIR/fuzz-findings/<target>/; any finding fails the command.
fuzz_run() {
  local dir=$1 seconds=$2 src=$ROOT/tests/fuzz
  local targets=() t
  for t in "$dir"/fuzz/fuzz_*; do [ -x "$t" ] && targets+=("$(basename "$t")"); done
  [ ${#targets[@]} -gt 0 ] || { echo "build.sh: no fuzz targets in $dir/fuzz" >&2; return 1; }
  local running=0
  for t in "${targets[@]}"; do
    local name=${t#fuzz_} dict=() stored=() options=()
    stored=("$src/corpus/$name")
    if [ "$running" -ge "$JOBS" ]; then wait -n || true; running=$((running - 1)); fi
    running=$((running + 1))
    rm -rf "$dir/fuzz-findings/$name"
    mkdir -p "$dir/fuzz-work/$name" "$dir/fuzz-findings/$name"
    [ -f "$src/dict/$name.dict" ] && dict=(-dict="$src/dict/$name.dict")
    # options/<target>.options: the target's own libFuzzer flags (-max_len=...), one a line.
    [ -f "$src/options/$name.options" ] && mapfile -t options <"$src/options/$name.options"
    [ -d "$src/regression/$name" ] && stored+=("$src/regression/$name")
    ASAN_OPTIONS=abort_on_error=0:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$dir/fuzz/$t" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 "${dict[@]}" "${options[@]}" \
      -artifact_prefix="$dir/fuzz-findings/$name/" "$dir/fuzz-work/$name" "${stored[@]}" \
      >"$dir/fuzz-findings/$name.log" 2>&1 &
  done
  wait || true
  local failed=0 execs rate found
  printf '\n%-18s %8s %14s %8s %9s\n' target seconds executions exec/s findings
  for t in "${targets[@]}"; do
    local name=${t#fuzz_}
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/fuzz-findings/$name.log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/fuzz-findings/$name.log" | tail -1)
    found=$(find "$dir/fuzz-findings/$name" -type f ! -name 'slow-unit-*' | wc -l)
    printf '%-18s %8s %14s %8s %9s\n' "$name" "$seconds" "${execs:-?}" "${rate:-?}" "$found"
    if [ "$found" -gt 0 ] || [ -z "$execs" ]; then
      failed=1
      echo "  see $dir/fuzz-findings/$name.log" >&2
    fi
  done
  return $failed
}

# Builds the stress program in DIR (configured with the options that follow) and runs it through
# ctest, SECONDS per case.
stress_run() { # stress_run SECONDS DIR [cmake options...]
  local seconds=$1 dir=$2
  shift 2
  configure "$dir" "$@"
  build "$dir" stress_tests
  PX_STRESS_SECONDS=$seconds phase "stress ${dir#"$ROOT"/}" ctest_run "$dir" --output-on-failure -L stress
}
TSAN_OPTIONS_CMAKE=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPX_TSAN=ON -DPX_WERROR=ON -DPX_BUILD_BENCH=OFF)
TEST_OPTIONS_CMAKE=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPX_SANITIZE=ON -DPX_WERROR=ON)
# What Ardour's VST 3 scanner must say of the bundle: one line per attribute of its cache entry.
HOSTCHECK_EXPECT=(
  'uid="2316F2C3D8544587F1ABC7626E764D52"'
  'name="Marlo"'
  'vendor="navo"'
  'category="Fx|navo"'
  'version="1.3.0"'
  'n_inputs="2"'
  'n_outputs="2"'
  'n_midi_inputs="1"'
  'n_midi_outputs="0"'
)

# What Ardour's VST 2 scanner must say of the VST 2.4 module: the attributes of its cache entry.
HOSTCHECK_VST2_EXPECT=(
  'id="1853246802"'
  'name="Marlo"'
  'creator="navo"'
  'category="Effect"'
  'n_inputs="2"'
  'n_outputs="2"'
  'n_midi_inputs="1"'
  'n_midi_outputs="0"'
  'is_instrument="0"'
  'can_process_replace="1"'
)

# Lines only Marlo's log writes (its set-up notes, the framework's names, the memory report):
# none may reach a host's log, since the plug-in's debug sink is silent unless PX_LOG=stderr.
HOSTCHECK_PLUGIN_LOG='deskTopFile|Marlo\.log|PX_[A-Za-z]|stateInfoLevel|awaiting [0-9]+ bytes'
# Fails, naming them, when the host's log FILE holds lines of the plug-in's log.
hostcheck_quiet_plugin() { # hostcheck_quiet_plugin FILE WHAT
  local lines
  lines=$(grep -a -E -c "$HOSTCHECK_PLUGIN_LOG" "$1" 2>/dev/null || true)
  if [ "${lines:-0}" -ne 0 ]; then
    echo "  MISSING: a quiet plug-in: $2 holds $lines lines of Marlo's log ($1):" >&2
    grep -a -E -m 5 "$HOSTCHECK_PLUGIN_LOG" "$1" | sed 's/^/  | /' >&2
    return 1
  fi
  echo "  $2 holds no line of Marlo's log"
}

# Runs one of Ardour's scanners (default: the VST 3 scanner, its ".v3i" cache and HOSTCHECK_EXPECT)
# on the plug-in PATH with a home of its own (the scanner's cache and whatever the plug-in writes
# stay out of the user's folders) and checks what it lists.
hostcheck_scan() { # hostcheck_scan PATH [SCANNER CACHE-EXTENSION EXPECT-ARRAY-NAME]
  local bundle=$1 scanner=/usr/lib/ardour7/${2:-ardour-vst3-scanner} extension=${3:-v3i}
  local -n expected=${4:-HOSTCHECK_EXPECT}
  [ -x "$scanner" ] || { echo "build.sh: $scanner is missing" >&2; return 1; }
  local home
  home=$(mktemp -d /tmp/px-hostcheck.XXXXXX)
  local out=$home/scan.txt status=0
  HOME=$home XDG_CACHE_HOME=$home/.cache XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    LD_LIBRARY_PATH=/usr/lib/ardour7${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} \
    timeout 120 "$scanner" --force --verbose "$bundle" >"$out" 2>"$home/plugin-log.txt" || status=$?
  cat "$home"/.cache/ardour7/vst/*."$extension" >>"$out" 2>/dev/null || true
  local missing=0 e
  for e in "${expected[@]}"; do
    if grep -qF -- "$e" "$out"; then echo "  scanner lists $e"; else echo "  MISSING: $e" >&2; missing=1; fi
  done
  hostcheck_quiet_plugin "$home/plugin-log.txt" "the scanner's log" || missing=1
  if [ "$status" -ne 0 ] || [ "$missing" -ne 0 ]; then
    echo "build.sh: hostcheck failed (scanner status $status); scanner output:" >&2
    sed 's/^/  | /' "$out" >&2
    echo "  plug-in log: $home/plugin-log.txt" >&2
    return 1
  fi
  rm -rf "$home"
}

# Ardour's VST 2 scanner on the VST 2.4 module MODULE: it must list Marlo as a VST 2.4 effect.
hostcheck_vst2_scan() { # hostcheck_vst2_scan MODULE
  echo "Ardour's VST 2 scanner on $1:"
  hostcheck_scan "$1" ardour-vst-scanner v2i HOSTCHECK_VST2_EXPECT
}

# The largest difference allowed between Ardour's rendering and marlo-render's: float rounding
# (about eight steps of a 32-bit float at full scale). Today they agree exactly.
HOSTCHECK_TOLERANCE=1e-6

# Exports the saved session in HOME/session as float WAV with ardour7-export and compares the
# export with RENDERED through AUDIO. Ardour 7.3's exporter fails now and then on its own (a heap
# corruption as its graph runs, or a silent file when it starts before its disk reader; seen as
# often on a session without Marlo, more under load), so each attempt that does not agree is
# named and the export is tried three times. Since the bounce it exports was rendered through
# Marlo already, this step checks Ardour's export rather than the plug-in: it never fails the
# hostcheck. Every attempt is bounded by a timeout.
hostcheck_export() { # hostcheck_export HOME AUDIO RENDERED ENV...
  local home=$1 audio=$2 rendered=$3 attempt status wav=$1/export.wav
  shift 3
  for attempt in 1 2 3; do
    status=0
    rm -f "$wav"
    (cd "$home" && env "$@" timeout -k 5 30 /usr/bin/ardour7-export -b float -o "$wav" "$home/session" marlo) \
      >"$home/export-$attempt.txt" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
      echo "  Ardour export (ardour7-export, attempt $attempt): failed, status $status" \
        "($(grep -a -o -m1 '[a-z()]*: [a-z ()!]*\(size\|corruption\|pointer\)[a-z ()!]*' "$home/export-$attempt.txt" ||
            echo "see $home/export-$attempt.txt"))"
      continue
    fi
    if "$audio" compare "$wav" "$rendered" "$HOSTCHECK_TOLERANCE" >"$home/compare-export.txt" 2>&1 &&
       grep -q '^A: WAV 32-bit float, 2 channels' "$home/compare-export.txt"; then
      echo "  Ardour's export (ardour7-export, float WAV, attempt $attempt) against marlo-render:" \
        "$(tail -1 "$home/compare-export.txt")"
      return 0
    fi
    echo "  Ardour export (ardour7-export, attempt $attempt): written, but $(tail -1 "$home/compare-export.txt")"
  done
  echo "  Ardour export: no export of the three agreed; Ardour's exporter is at fault, not judged (logs in $home)"
  HOSTCHECK_KEEP=1
}

# Installs Marlo's skin into the data folder below DATA-HOME (the editor's Scripts folder) through
# a temporary file in the same folder and a rename, so an editor never reads half a skin.
install_skin() { # install_skin DATA-HOME
  local scripts=$1/navo/Marlo/Data/Scripts
  mkdir -p "$scripts"
  local temporary
  temporary=$(mktemp "$scripts/.Marlo.txt.XXXXXX")
  cp "$ROOT/Marlo/Resources/Scripts/Marlo.txt" "$temporary"
  chmod 644 "$temporary"
  mv -f "$temporary" "$scripts/Marlo.txt"
  echo "skin installed: $scripts/Marlo.txt"
}

# Renders through the bundle BUNDLE in a headless Ardour session (luasession on the Dummy backend,
# driven by tools/hostcheck/marlo-session.lua, with a home of its own): a recorded take through
# Marlo in Delay mode, bounced (Ardour writes it as float WAV), laid on a second track and saved;
# then the saved session opened again, the mode read back and a second bounce made through the
# reloaded plug-in. Both bounces must agree with the offline renderer RENDERER of the same take and
# setting (lined up by the latency the plug-in reports) to HOSTCHECK_TOLERANCE; AUDIO joins and
# compares the files. The second bounce is judged from its second second on: the reloaded plug-in
# starts differently (the largest difference before is printed), then settles to the same output.
# Between the two, hostcheck_export exports the session. Every Ardour run is bounded by a timeout;
# on failure the folder with the session, the logs and the files is kept and named. With "vst2",
# BUNDLE is the VST 2.4 module, inserted as an LXVST plug-in: the same bounce, export, reopen and
# second bounce, judged the same way.
hostcheck_render() { # hostcheck_render BUNDLE RENDERER AUDIO [vst2]
  local bundle=$1 renderer=$2 audio=$3 kind=${4:-vst3} lua=/usr/bin/ardour7-lua
  local script=$ROOT/tools/hostcheck/marlo-session.lua scanner=/usr/lib/ardour7/ardour-vst3-scanner
  local plugin=$kind/Marlo.vst3 jobs=(render reopen)
  if [ "$kind" = vst2 ]; then
    scanner=/usr/lib/ardour7/ardour-vst-scanner plugin=$kind/Marlo.so jobs=(render-vst2 reopen-vst2)
  fi
  local tool
  for tool in "$lua" /usr/bin/ardour7-export "$scanner"; do
    [ -x "$tool" ] || { echo "build.sh: $tool is missing" >&2; return 1; }
  done
  local home
  home=$(mktemp -d /tmp/px-hostrender.XXXXXX)
  mkdir -p "$home/$kind"
  ln -s "$bundle" "$home/$plugin"
  install_skin "$home/.local/share" >/dev/null
  local env=(HOME="$home" XDG_CACHE_HOME="$home/.cache" XDG_CONFIG_HOME="$home/.config"
             XDG_DATA_HOME="$home/.local/share" PX_HOSTCHECK_VST3_PATH="$home/vst3"
             PX_HOSTCHECK_LXVST_PATH="$home/vst2")
  local status=0 failed=0 job log
  HOSTCHECK_KEEP=0
  # luasession takes plug-ins from the scanner's cache only: the plug-in is scanned on its path.
  env "${env[@]}" LD_LIBRARY_PATH=/usr/lib/ardour7${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} \
    timeout -k 10 60 "$scanner" --force "$home/$plugin" >"$home/scan.txt" 2>&1 || status=$?
  [ "$status" -eq 0 ] || { echo "  scanner status $status: $home/scan.txt" >&2; failed=1; }
  hostcheck_quiet_plugin "$home/scan.txt" "the scanner's log" || failed=1
  local -A file=()
  local line what rendered=$home/marlo-render.wav
  for job in "${jobs[@]}"; do
    [ "$failed" -eq 0 ] || break
    log=$home/$job.txt
    status=0
    (cd "$home" && env "${env[@]}" timeout -k 10 60 "$lua" "$script" "$job" "$home/session") >"$log" 2>&1 ||
      status=$?
    sed -n 's/^step \([^:]*\): /  Ardour \1: /p' "$log"
    hostcheck_quiet_plugin "$log" "Ardour's log ($job)" || status=1
    if [ "$status" -ne 0 ] || grep -q '^step [^:]*: FAILED' "$log"; then
      [ "$status" -eq 124 ] && echo "  luasession $job did not finish within 60 s" >&2
      echo "  luasession $job failed (status $status): $log" >&2
      failed=1
      break
    fi
    # The takes and bounces come as one mono file per channel.
    while IFS= read -r line; do file[${line%%: *}]=${line#*: }; done < <(sed -n 's/^file //p' "$log")
    what=rebounce
    if [ "${job#reopen}" = "$job" ]; then
      what=bounce
      "$audio" join "${file[take-left]}" "${file[take-right]}" "$home/take.wav" &&
        "$renderer" --compensate --tail 1 --set Marlo/mode=Delay "$home/take.wav" "$rendered" \
          >"$home/marlo-render.txt" 2>&1 || { echo "  marlo-render of the take failed: $home" >&2; failed=1; break; }
    fi
    local from=0 out=$home/compare-$what.txt
    [ "$what" = rebounce ] && from=48000
    status=0
    "$audio" join "${file[$what-left]}" "${file[$what-right]}" "$home/$what.wav" &&
      "$audio" compare "$home/$what.wav" "$rendered" "$HOSTCHECK_TOLERANCE" "$from" >"$out" 2>&1 || status=$?
    echo "  Ardour's $what against marlo-render: $(tail -1 "$out")"
    if [ "$status" -ne 0 ] || ! grep -q '^A: WAV 32-bit float, 2 channels' "$out"; then
      sed 's/^/  | /' "$out" >&2
      failed=1
    fi
    [ "$what" = bounce ] && [ "$failed" -eq 0 ] && hostcheck_export "$home" "$audio" "$rendered" "${env[@]}"
  done
  if [ "$failed" -ne 0 ]; then
    echo "build.sh: the Ardour render check failed; session, logs and files kept in $home" >&2
    return 1
  fi
  [ "$HOSTCHECK_KEEP" -eq 0 ] && rm -rf "$home"
  return 0
}

# The checks of ./build.sh hostcheck on the optimised tree DIR: both scanners, then the headless
# session.
hostcheck_checks() { # hostcheck_checks DIR
  local dir=$1
  echo "Ardour's VST 3 scanner on $dir/Marlo.vst3:"
  hostcheck_scan "$dir/Marlo.vst3"
  hostcheck_vst2_scan "$dir/vst/Marlo.so"
  # Once in a long while (one CI run in many, never reproduced here) a bounce has differed from
  # marlo-render from about a second in; the folder of such a session is kept and named, and a
  # second session in a fresh home must then agree. Two failures in a row fail the hostcheck.
  local kind plugin
  for kind in vst3 vst2; do
    plugin=$dir/Marlo.vst3
    [ "$kind" = vst2 ] && plugin=$dir/vst/Marlo.so
    echo "A headless Ardour session (luasession) rendering through $plugin ($kind):"
    if ! hostcheck_render "$plugin" "$dir/tools/marlo-render/marlo-render" "$dir/tools/hostcheck/hostcheck-audio" "$kind"; then
      echo "  the Ardour render check failed once (kept above); a second session in a fresh home:"
      hostcheck_render "$plugin" "$dir/tools/marlo-render/marlo-render" "$dir/tools/hostcheck/hostcheck-audio" "$kind"
      echo "  the $kind render passed at the second session; the first one's folder is kept for a look"
    fi
  done
  echo "hostcheck passed"
}

# The checkers plug-in developers judge a plug-in with (VALIDATE_TOOLS, see its README; run from
# there, never copied into the tree), on the optimised bundle and module of DIR: the VST 3 SDK's
# validator with its extensive tests; pluginval at strictness 10 on the VST 3 bundle and on the
# VST 2.4 module, GUI tests on, under Xvfb (PX_PLUGINVAL_SEED fixes its random seed); the SDK's
# editor host opening the editor in an XEMBED window (its window shown as PNG) and closing it.
# Every tool runs with a home of its own, with Marlo's skin installed in it, so the GUI tests and
# the editor host open the real editor (the editor host's window must have the skin's size); their
# output stays in the folder printed at the start.
VALIDATE_TOOLS=${PX_TOOLS_DIR:-$ROOT/../shared/tools}
# The tools' Debian run-time libraries (their README), and what runs them here.
VALIDATE_PACKAGES=(xvfb xdotool python3 libx11-6 libasound2 libfontconfig1 libfreetype6 libpng16-16
                   libexpat1 libbrotli1)
# -noreset: the atom x-intern-atom makes must outlive its connection.
VALIDATE_SCREEN="-screen 0 1280x1024x24 -noreset"

# The editor's size at 100 % in the skin: the extent of the panes the skin puts on the root
# ("WIDTH HEIGHT"); nothing when the skin has none.
skin_editor_size() { # skin_editor_size SKIN
  awk -F"bounds='" '/^CONTROL .*parent=.root./ {
      split($2, b, /[ \047]/); w = b[1] + b[3]; h = b[2] + b[4]
      if (w > width) width = w; if (h > height) height = h }
    END { if (width > 0 && height > 0) printf "%d %d\n", width, height }' "$1"
}

# A private home for one checker under OUT (HOME-NAME), with Marlo's skin in its data folder; prints
# the environment a checker runs with there.
validate_home() { # validate_home OUT NAME
  local home=$1/$2
  mkdir -p "$home"
  install_skin "$home/.local/share" >/dev/null
  echo "HOME=$home XDG_CACHE_HOME=$home/.cache XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share"
}

validate_run() { # validate_run DIR
  local dir=$1 tools=$VALIDATE_TOOLS out failed=0 status line size
  out=$(mktemp -d /tmp/px-validate.XXXXXX)
  echo "validate: the tools' output goes to $out"
  size=$(skin_editor_size "$ROOT/Marlo/Resources/Scripts/Marlo.txt")
  [ -n "$size" ] || { echo "build.sh: validate: no editor size in Marlo's skin" >&2; return 1; }
  echo "  Marlo's skin is installed in every checker's home; its editor is ${size/ / x } at 100 %"
  # The VST 3 SDK's validator, extensive tests.
  status=0
  # shellcheck disable=SC2046 # the words of the environment
  env $(validate_home "$out" home-validator) timeout -k 10 900 "$tools/vst3-validator" -e "$dir/Marlo.vst3" \
    >"$out/vst3-validator.txt" 2>&1 || status=$?
  line=$(grep -a -o 'Result: [0-9]* tests passed, [0-9]* tests failed' "$out/vst3-validator.txt" | tail -1)
  echo "  vst3-validator -e: ${line:-no result} (status $status)"
  if [ "$status" -ne 0 ] || [ -z "$line" ] || ! echo "$line" | grep -q ' 0 tests failed'; then
    grep -a -i -B3 'failed\]\|error' "$out/vst3-validator.txt" | tail -40 | sed 's/^/  | /' >&2
    failed=1
  fi
  # pluginval at its highest strictness on both formats, with its GUI tests on a private display.
  local seed=() what target
  [ -n "${PX_PLUGINVAL_SEED:-}" ] && seed=(--random-seed "$PX_PLUGINVAL_SEED")
  for what in vst3 vst2; do
    target=$dir/Marlo.vst3
    [ "$what" = vst2 ] && target=$dir/vst/Marlo.so
    status=0
    mkdir -p "$out/pluginval-$what"
    # shellcheck disable=SC2046 # the words of the environment
    env $(validate_home "$out" "home-pluginval-$what") timeout -k 10 3600 xvfb-run -a -s "$VALIDATE_SCREEN" \
      "$tools/pluginval" --strictness-level 10 "${seed[@]}" --output-dir "$out/pluginval-$what" \
      --validate "$target" >"$out/pluginval-$what.txt" 2>&1 || status=$?
    echo "  pluginval strictness 10, $what: $(grep -a -c '^Starting test' "$out/pluginval-$what.txt") tests," \
      "$(grep -a -c '!!! Test .* failed' "$out/pluginval-$what.txt") failed (status $status;" \
      "$(grep -a -o -m1 'Random seed: [0-9a-fA-Fx]*' "$out/pluginval-$what.txt" || echo 'seed not printed'))"
    if [ "$status" -ne 0 ]; then
      grep -a -B2 -A6 '!!! Test\|FAILED\|\*\*\* FAILED' "$out/pluginval-$what.txt" | head -60 | sed 's/^/  | /' >&2
      failed=1
    fi
  done
  # The SDK's editor host: the editor opens in its window with the skin's size, is shown, and the
  # host closes cleanly.
  status=0
  # shellcheck disable=SC2046 # the words of the environment
  env $(validate_home "$out" home-editorhost) timeout -k 10 180 xvfb-run -a -s "$VALIDATE_SCREEN" \
    bash "$ROOT/tools/validate/editorhost.sh" "$tools" "$dir/Marlo.vst3" "$out" "${size/ /x}" \
    >"$out/editorhost-run.txt" 2>&1 || status=$?
  sed 's/^/  /' "$out/editorhost-run.txt"
  [ "$status" -eq 0 ] || { echo "  vst3-editorhost: failed (status $status)" >&2; failed=1; }
  if [ "$failed" -ne 0 ]; then
    echo "build.sh: validate failed; the tools' output is in $out" >&2
    return 1
  fi
  echo "validate passed (output in $out)"
}

cmd=${1:-}
case "$cmd" in
  test)
    install_packages
    phase "format check" check_format
    dir=${PX_BUILD_DIR:-$ROOT/build/test}
    configure "$dir" "${TEST_OPTIONS_CMAKE[@]}"
    build "$dir"
    phase "ctest ${dir#"$ROOT"/}" ctest_run "$dir" --output-on-failure -j "$JOBS"
    # The stress program's short form under ThreadSanitizer (only what it needs is built).
    stress_run 4 "${PX_TSAN_BUILD_DIR:-$ROOT/build/tsan}" "${TSAN_OPTIONS_CMAKE[@]}"
    ;;
  stress)
    install_packages
    seconds=${2:-90}
    case "$seconds" in '' | *[!0-9]*) echo "build.sh: stress takes whole seconds, got '$seconds'" >&2; exit 2 ;; esac
    stress_run "$seconds" "${PX_TSAN_BUILD_DIR:-$ROOT/build/tsan}" "${TSAN_OPTIONS_CMAKE[@]}"
    stress_run "$seconds" "${PX_BUILD_DIR:-$ROOT/build/test}" "${TEST_OPTIONS_CMAKE[@]}"
    ;;
  render)
    dir=${PX_BUILD_DIR:-$ROOT/build/release}
    renderer=$dir/tools/marlo-render/marlo-render
    # A configured tree builds on its own (Ninja re-runs CMake when a list file changed); the
    # package check and the configure step run only when there is none, or when that fails.
    if ! { [ -x "$renderer" ] && [ -f "$dir/build.ninja" ] &&
           cmake --build "$dir" -j "$JOBS" --target marlo-render >/dev/null 2>&1; }; then
      install_packages
      configure "$dir" -DCMAKE_BUILD_TYPE=Release -DPX_SANITIZE=OFF -DPX_BUILD_TESTS=OFF -DPX_BUILD_BENCH=OFF
      cmake --build "$dir" -j "$JOBS" --target marlo-render
    fi
    shift
    if [ $# -eq 0 ]; then
      mkdir -p "$ROOT/out"
      exec "$renderer" --input-copy "$ROOT/out/demo-input.wav" "$ROOT/out/demo.wav"
    fi
    cd "$CALLER"
    exec "$renderer" "$@"
    ;;
  bench)
    install_packages
    dir=${PX_BUILD_DIR:-$ROOT/build/bench}
    configure "$dir" -DCMAKE_BUILD_TYPE=Release -DPX_BUILD_TESTS=OFF
    cmake --build "$dir" -j "$JOBS"
    marlo_json="$dir/PX_Marlo_bench.json"
    rm -f "$marlo_json"
    for b in "$dir"/bench/*_bench; do
      [ -x "$b" ] || continue
      if [ "$(basename "$b")" = PX_Marlo_bench ]; then
        "$b" --benchmark_out="$marlo_json" --benchmark_out_format=json
      else
        "$b"
      fi
    done
    if [ -f "$marlo_json" ]; then print_realtime_table "$marlo_json"; fi
    print_render_overhead "$dir/tools/marlo-render/marlo-render" 300
    ;;
  fuzz)
    PACKAGES+=(clang-14 libclang-rt-14-dev)
    install_packages
    seconds=${2:-60}
    case "$seconds" in '' | *[!0-9]*) echo "build.sh: fuzz takes whole seconds, got '$seconds'" >&2; exit 2 ;; esac
    dir=${PX_BUILD_DIR:-$ROOT/build/fuzz}
    export CC=clang-14 CXX=clang++-14
    configure "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPX_FUZZ=ON -DPX_SANITIZE=OFF \
              -DPX_BUILD_TESTS=OFF -DPX_BUILD_BENCH=OFF
    build "$dir" fuzz_targets
    phase "fuzz run ($seconds s per target)" fuzz_run "$dir" "$seconds"
    ;;
  hostcheck)
    PACKAGES+=(ardour)
    install_packages
    dir=${PX_BUILD_DIR:-$ROOT/build/release}
    configure "$dir" -DCMAKE_BUILD_TYPE=Release -DPX_SANITIZE=OFF -DPX_BUILD_TESTS=OFF -DPX_BUILD_BENCH=OFF
    build "$dir" marlo_vst3 marlo_vst2 marlo-render hostcheck-audio
    phase "hostcheck (Ardour)" hostcheck_checks "$dir"
    ;;
  validate)
    PACKAGES+=("${VALIDATE_PACKAGES[@]}")
    install_packages
    for tool in vst3-validator vst3-editorhost pluginval x-intern-atom; do
      [ -x "$VALIDATE_TOOLS/$tool" ] || { echo "build.sh: no $tool in $VALIDATE_TOOLS (PX_TOOLS_DIR)" >&2; exit 1; }
    done
    dir=${PX_BUILD_DIR:-$ROOT/build/release}
    configure "$dir" -DCMAKE_BUILD_TYPE=Release -DPX_SANITIZE=OFF -DPX_BUILD_TESTS=OFF -DPX_BUILD_BENCH=OFF
    build "$dir" marlo_vst3 marlo_vst2
    phase "validate (third-party checkers)" validate_run "$dir"
    ;;
  install)
    install_packages
    dir=${PX_BUILD_DIR:-$ROOT/build/release}
    configure "$dir" -DCMAKE_BUILD_TYPE=Release -DPX_SANITIZE=OFF -DPX_BUILD_TESTS=OFF -DPX_BUILD_BENCH=OFF
    cmake --build "$dir" -j "$JOBS" --target marlo_vst3 marlo_vst2
    # shellcheck source=tools/install/install.sh
    . "$ROOT/tools/install/install.sh"
    install_modules "$dir" "$HOME"
    install_skin "${XDG_DATA_HOME:-$HOME/.local/share}"
    ;;
  format)
    install_packages
    source_files | xargs -r clang-format -i
    ;;
  *)
    echo "usage: ./build.sh test | render | bench | fuzz [SECONDS] | stress [SECONDS] | hostcheck | validate | install | format" >&2
    exit 2
    ;;
esac
