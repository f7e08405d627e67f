-- Drives Ardour's headless Lua session tool (luasession) through one session with Marlo:
--   ardour7-lua marlo-session.lua render FOLDER
--     a new session "marlo" in FOLDER on the Dummy backend; one stereo audio track "Tape" with two
--     seconds of the backend's test signal recorded onto it; Marlo inserted on the track (inactive
--     for the while) and its Mode set to Delay through the plug-in's parameter; the track bounced
--     through Marlo (Ardour's offline render, lined up by the latency the plug-in reports); the
--     bounce laid on a second track "Bounce", the session's range set to it; the session saved,
--     "Tape" inactive (the caller exports it with ardour7-export, see the "export" step).
--   ardour7-lua marlo-session.lua reopen FOLDER
--     the saved session loaded again: Marlo must be on "Tape" with Mode still at Delay; "Tape" is
--     bounced once more through the reloaded plug-in.
--   ardour7-lua marlo-session.lua render-vst2 FOLDER
--   ardour7-lua marlo-session.lua reopen-vst2 FOLDER
--     as render and reopen, with the VST 2.4 module (an LXVST plug-in found by its name "Marlo" on
--     the path in PX_HOSTCHECK_LXVST_PATH) in place of the VST 3 bundle; its Mode ("Marlo: Mode",
--     as the module names its parameters) is set to Delay through the module's normalised
--     parameter, and the reopened session reads it back from the module's saved state.
-- Every step prints one line "step NAME: ok ...", "step NAME: FAILED ..." or "step NAME: not
-- possible ..."; "file NAME: PATH" names a file the caller compares. Exit status 0 when no step
-- failed. The plug-in is found through the VST 3 path in PX_HOSTCHECK_VST3_PATH.
--
-- Why "Tape" is inactive while Marlo is inserted and bounced: a plug-in on an active track
-- processes every engine cycle, silence included, and Marlo's tape (bias fade-in, noise, wow) runs
-- on with it, so its output depends on how long it ran before. On an inactive track the bounce is
-- the first audio it ever sees, as in the offline renderer, and the two can agree sample for sample.

local MARLO_UID = "2316F2C3D8544587F1ABC7626E764D52"
local MARLO_VST2_ID = "1853246802" -- the VST 2.4 unique ID "nvMR" as Ardour lists it
local DELAY = 1 -- Studio 0, Delay 1, Flange 2
local RATE = 48000
local RECORD_FRAMES = 2 * RATE
local TAIL_FRAMES = RATE
local SESSION = "marlo"
local NO_GROUP = PBD.GroupControlDisposition.NoGroup

local job, folder = arg and arg[1], arg and arg[2]
-- Each line reaches the log as it is printed, so a run stopped by its timeout shows how far it got.
io.stdout:setvbuf("line")
local failed = false
-- The VST 2.4 module's parameters run from 0 to 1: Delay is the middle of the three modes.
local vst2 = job == "render-vst2" or job == "reopen-vst2"
-- The mode parameter's name as Ardour lists it: a VST 2.4 parameter's name leads with its group.
local MODE = vst2 and "Marlo: Mode" or "Mode"
local DELAY_VALUE = vst2 and 0.5 or DELAY

local function step(name, ok, text)
  print(string.format("step %s: %s%s", name, ok and "ok" or "FAILED", text and (" " .. text) or ""))
  if not ok then failed = true end
  return ok
end

-- Waits until `done` answers true or `seconds` have passed; true when it did.
local function wait_for(done, seconds)
  local t0 = ARDOUR.LuaAPI.monotonic_time()
  while not done() do
    if ARDOUR.LuaAPI.monotonic_time() - t0 > seconds * 1e6 then return false end
    ARDOUR.LuaAPI.usleep(10000)
  end
  return true
end

local function start_engine(device)
  local backend = AudioEngine:set_backend("None (Dummy)", "", "")
  if backend:isnil() then return step("engine", false, "no Dummy backend") end
  backend:set_device_name(device)
  backend:set_sample_rate(RATE)
  backend:set_buffer_size(512)
  return step("engine", AudioEngine:start(false) == 0,
              string.format("%s backend, device \"%s\", %d Hz, 512 frames a cycle",
                            AudioEngine:current_backend_name(), backend:device_name(), RATE))
end

local function use_plugin_path()
  if vst2 then
    local path = os.getenv("PX_HOSTCHECK_LXVST_PATH")
    if not path or path == "" then return step("lxvst-path", false, "PX_HOSTCHECK_LXVST_PATH is not set") end
    ARDOUR.config():set_plugin_path_lxvst(path)
    return true
  end
  local path = os.getenv("PX_HOSTCHECK_VST3_PATH")
  if not path or path == "" then return step("vst3-path", false, "PX_HOSTCHECK_VST3_PATH is not set") end
  ARDOUR.config():set_plugin_path_vst3(path)
  return true
end

local function first_region(track)
  for r in track:playlist():region_list():iter() do return r end
  return nil
end

-- A region plays as it is: no fade at its ends.
local function without_fades(region)
  local audio = region:to_audioregion()
  audio:set_fade_in_active(false)
  audio:set_fade_out_active(false)
end

-- The first plug-in insert of `route` that is Marlo: the processor and its plug-in, or nil.
local function find_marlo(route)
  local i = 0
  while true do
    local proc = route:nth_plugin(i)
    if proc:isnil() then return nil end
    local insert = proc:to_insert()
    if not insert:isnil() and insert:plugin(0):unique_id() == (vst2 and MARLO_VST2_ID or MARLO_UID) then return proc, insert:plugin(0) end
    i = i + 1
  end
end

-- The control port of the plug-in's input parameter named `name`, or nil. The search is bounded
-- by the plug-in's parameter count: for an LXVST plug-in Ardour's nth_parameter answers "ok" for
-- every n, so a search that stopped only at its first "not ok" would never end on a name it
-- does not find.
local function find_parameter(plugin, name)
  for n = 0, plugin:parameter_count() - 1 do
    local port, refs = plugin:nth_parameter(n, true)
    if not refs[2] then return nil end
    local _, pd = plugin:get_parameter_descriptor(port, ARDOUR.ParameterDescriptor())
    if plugin:parameter_is_input(port) and pd[2].label == name then return port end
  end
  return nil
end

-- The mode as the plug-in's parameter reads, or nil.
local function read_mode(proc, plugin)
  local port = find_parameter(plugin, MODE)
  if not port then return nil end
  local value, refs = ARDOUR.LuaAPI.get_processor_param(proc, port, true)
  if not refs[3] then return nil end
  return value
end

-- Renders `track` offline through its plug-ins (Ardour's bounce, which lines the result up by
-- their latency) from the session's start for `length` frames; prints the files of the result as
-- "file NAME-left/right". True when it did.
local function bounce(track, length, name)
  local region = track:bounce_range(0, length, ARDOUR.InterThreadInfo(), track:main_outs(), false, name, false)
  if not step(name, not region:isnil() and region:length():samples() == length,
              string.format("\"%s\" rendered offline through Marlo: %d frames", track:name(), length)) then
    return nil
  end
  without_fades(region)
  print(string.format("file %s-left: %s", name, region:source(0):to_filesource():path()))
  print(string.format("file %s-right: %s", name, region:source(1):to_filesource():path()))
  return region
end

local function new_track(name)
  local tracks = Session:new_audio_track(2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
                                         ARDOUR.TrackMode.Normal, true, false)
  if tracks:size() ~= 1 then return nil end
  return tracks:front()
end

-- Records RECORD_FRAMES of the backend's signal onto `track`; the take, or nil.
local function record(track)
  track:rec_enable_control():set_value(1, NO_GROUP)
  Session:maybe_enable_record(false)
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  local rolled = wait_for(function() return Session:transport_sample() >= RECORD_FRAMES end, 20)
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  local stopped = wait_for(function() return Session:transport_stopped() end, 10)
  track:rec_enable_control():set_value(0, NO_GROUP)
  Session:disable_record(false, false)
  local take = rolled and stopped and wait_for(function() return first_region(track) ~= nil end, 10) and first_region(track)
  if not step("record", take ~= nil and take ~= false,
              take and string.format("%d frames of the backend's signal recorded as one take", take:length():samples())
              or string.format("rolled %s, stopped %s, no take", tostring(rolled), tostring(stopped))) then
    return nil
  end
  without_fades(take)
  return take
end

local function render()
  if not use_plugin_path() then return end
  if not start_engine("Sine Sweep Swell") then return end
  if not step("session", create_session(folder, SESSION, RATE) ~= nil,
              "new session \"" .. SESSION .. "\" in " .. folder) then return end
  local track = new_track("Tape")
  if not step("track", track ~= nil and track:n_inputs():n_audio() == 2, "one stereo audio track \"Tape\"") then return end

  -- Ardour's Lua API binds no call that imports a file (the editor's import is GUI only), so
  -- the test signal comes onto the track the other way a session gets audio: it is recorded.
  print("step import: not possible: luasession's Lua API binds no import call; the test signal is recorded instead")
  local take = record(track)
  if not take then return end
  local frames = take:length():samples()
  print(string.format("file take-left: %s", take:source(0):to_filesource():path()))
  print(string.format("file take-right: %s", take:source(1):to_filesource():path()))
  -- From here the track plays its take only.
  track:input():disconnect_all(nil)

  track:set_active(false, nil)
  if not step("track-off", not track:active(), "\"Tape\" inactive: the engine's cycles pass it by") then return end
  local proc = vst2 and ARDOUR.LuaAPI.new_plugin(Session, "Marlo", ARDOUR.PluginType.LXVST, "")
               or ARDOUR.LuaAPI.new_plugin(Session, MARLO_UID, ARDOUR.PluginType.VST3, "")
  local inserted = not proc:isnil() and track:add_processor_by_index(proc, 0, nil, true) == 0
  if not step("plugin", inserted, inserted and string.format("%s by %s (%s) inserted on \"Tape\"; latency %d samples",
                                                             proc:to_insert():plugin(0):name(),
                                                             proc:to_insert():plugin(0):maker(),
                                                             vst2 and "VST 2.4" or "VST 3", proc:signal_latency())) then
    return
  end
  local plugin = proc:to_insert():plugin(0)

  local port = find_parameter(plugin, MODE)
  if not step("parameter", port ~= nil, string.format("\"%s\" is control port %s", MODE, tostring(port))) then return end
  ARDOUR.LuaAPI.set_processor_param(proc, port, DELAY_VALUE)
  local value = read_mode(proc, plugin)
  if not step("set", value == DELAY_VALUE, string.format("\"%s\" set to Delay (%s); reads %s", MODE, tostring(DELAY_VALUE),
                                                       tostring(value))) then
    return
  end

  local length = frames + TAIL_FRAMES
  local bounced = bounce(track, length, "bounce")
  if not bounced then return end
  local played = new_track("Bounce")
  if not step("bounce-track", played ~= nil, "the bounce laid on a second track \"Bounce\"") then return end
  played:input():disconnect_all(nil)
  played:playlist():add_region(bounced, Temporal.timepos_t(0), 1, false, 0, 0, false)

  -- The session's range is what a session export renders: the bounce, tail included.
  local range = Session:locations():session_range_location()
  if not step("range", range ~= nil and range:set_end(Temporal.timepos_t(length), true) == 0 and
              range:length():samples() == length, string.format("session range 0 to %d", length)) then
    return
  end
  -- Ardour's export from Lua (SimpleExport, 7.3) brings the process down at random: heap
  -- corruption as its graph is freed ("double free or corruption", SIGSEGV), with or without
  -- Marlo in the session. The saved session is exported by Ardour's own exporter instead.
  print("step export: not possible in luasession: SimpleExport corrupts the heap at random; " ..
        "the saved session is exported by ardour7-export")
  step("save", Session:save_state("", false, false, false, false, false) == 0, "session saved, \"Tape\" inactive")
end

local function reopen()
  if not use_plugin_path() then return end
  if not start_engine("Silence") then return end
  if not step("reopen", load_session(folder, SESSION) ~= nil, "session \"" .. SESSION .. "\" loaded") then return end
  local route = Session:route_by_name("Tape")
  if not step("reopen-track", not route:isnil(), "track \"Tape\" is there") then return end
  local proc, plugin = find_marlo(route)
  if not step("reopen-plugin", proc ~= nil, "Marlo is on it") then return end
  local value = read_mode(proc, plugin)
  if not step("reopen-parameter", value == DELAY_VALUE,
              string.format("\"%s\" reads %s (Delay is %s)", MODE, tostring(value), tostring(DELAY_VALUE))) then
    return
  end
  -- "Tape" was saved inactive: this bounce is the first audio the reloaded plug-in sees.
  local take = first_region(route:to_track())
  if not step("reopen-take", take ~= nil, "the take is on \"Tape\"") then return end
  bounce(route:to_track(), take:length():samples() + TAIL_FRAMES, "rebounce")
end

local jobs = { render = render, reopen = reopen, ["render-vst2"] = render, ["reopen-vst2"] = reopen }
if jobs[job] and folder then
  local ok, err = pcall(jobs[job])
  if not ok then step("lua", false, tostring(err)) end
else
  print("usage: ardour7-lua marlo-session.lua render|reopen|render-vst2|reopen-vst2 FOLDER")
  failed = true
end
if Session then close_session() end
os.exit(failed and 1 or 0)
