-- SPDX-License-Identifier: GPL-3.0-or-later
-- Loads the session prepare.lua made and acts on one command per line of standard input, printing a
-- line for each:
--
--   ardour7-lua run.lua FOLDER NAME CLIENT TRACK
--
--   arm     record-arms TRACK (in the engine's next cycle)  -> "e2e-daw: armed"
--   disarm  disarms it                                       -> "e2e-daw: disarmed"
--   close   closes the session and ends; so does the end of the input -> "e2e-daw: closed"
--
-- The engine runs as the JACK client CLIENT, so the session's Mackie Control surface has the ports
-- "CLIENT:mackie control in" and "CLIENT:mackie control out"; they exist once the script prints
-- "e2e-daw: loaded".

local folder, name, client, track_name = arg[1], arg[2], arg[3], arg[4]
assert(folder and name and client and track_name, "usage: run.lua FOLDER NAME CLIENT TRACK")

assert(AudioEngine:set_backend("JACK", client, ""), "no JACK backend")
assert(load_session(folder, name), "cannot load the session in " .. folder)
local track = Session:route_by_name(track_name):to_track()
assert(not track:isnil(), "no track " .. track_name)

local function say(line)
	print("e2e-daw: " .. line)
	io.stdout:flush()
end

say("loaded")
local no_group = PBD.GroupControlDisposition.NoGroup
for command in io.lines() do
	if command == "arm" then
		track:rec_enable_control():set_value(1, no_group)
		say("armed")
	elseif command == "disarm" then
		track:rec_enable_control():set_value(0, no_group)
		say("disarmed")
	elseif command == "close" then
		break
	else
		say("unknown command " .. command)
	end
end

close_session()
say("closed")
