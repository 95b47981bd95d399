-- SPDX-License-Identifier: GPL-3.0-or-later
-- Creates the session the end-to-end stage plays into, saves it and closes it:
--
--   ardour7-lua prepare.lua FOLDER NAME TRACK:DB BUS:DB...
--
-- FOLDER/NAME.ardour holds one mono bus per BUS:DB with its fader at DB, then one mono track,
-- TRACK, with its fader at DB that monitors its input, so that it is metered without recording.
-- Strips follow that order. Nothing is connected to the inputs: the stage plays its tone into them.
-- Prints "e2e-daw: prepared" when the session is saved.
--
-- The session is made on the engine's dummy backend, not on JACK: jackd 1.9.21 drops the DAW
-- now and then while it sets up a session, and making one needs no audio.

local folder, name, track = arg[1], arg[2], arg[3]
assert(folder and name and track, "usage: prepare.lua FOLDER NAME TRACK:DB BUS:DB...")

local function parse_route(text)
	local route, db = text:match("^(.+):(-?[%d.]+)$")
	assert(route, "not NAME:DB: " .. text)
	return route, 10 ^ (tonumber(db) / 20)
end

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
assert(create_session(folder, name, 48000), "cannot create the session in " .. folder)

local no_group = PBD.GroupControlDisposition.NoGroup
for i = 4, #arg do
	local bus_name, gain = parse_route(arg[i])
	local buses = Session:new_audio_route(1, 1, nil, 1, bus_name, ARDOUR.PresentationInfo.Flag.AudioBus,
		ARDOUR.PresentationInfo.max_order)
	assert(buses:size() == 1, "cannot add bus " .. bus_name)
	buses:front():gain_control():set_value(gain, no_group)
end

local track_name, track_gain = parse_route(track)
-- No auto-connected input: the backend's capture ports are silent.
local tracks = Session:new_audio_track(1, 1, nil, 1, track_name, ARDOUR.PresentationInfo.max_order,
	ARDOUR.TrackMode.Normal, false)
assert(tracks:size() == 1, "cannot add track " .. track_name)
local t = tracks:front()
t:gain_control():set_value(track_gain, no_group)

-- The monitoring choice changes in the engine's next cycle, not at once: saved before that, it
-- would be lost.
local monitoring = t:monitoring_control()
monitoring:set_value(ARDOUR.MonitorChoice.MonitorInput, no_group)
for _ = 1, 50 do
	if monitoring:get_value() == ARDOUR.MonitorChoice.MonitorInput then break end
	sleep(0.1)
end
assert(monitoring:get_value() == ARDOUR.MonitorChoice.MonitorInput, "the track does not monitor its input")

Session:save_state("", false, false, false, false, false)
close_session()
print("e2e-daw: prepared")
