-- mod_zin_room_messages: the messages the development API server has sent
-- for its rooms (a room renamed, a member added, muted or gone, the room
-- dissolved), as the chat server of this system sends them: a group-chat
-- message whose "from" is the room's bare JID, with no occupant nickname,
-- and a JSON message record as its body.
--
-- Loaded on the multi-user-chat component of the local server stack. The
-- API server posts over loopback, to "/zin_room_messages/" on Prosody's
-- HTTP port, with the header X-Zin-Feed-Secret carrying the stack's shared
-- secret (zin_stack_secret; anything else gets 403), a JSON array of
--   {"room": ROOM-JID (absent: one-to-one), "to": [bare user JIDs],
--    "body": TEXT, "destroy": true | false, "occupants": true | false,
--    "create": true | false, "affiliations": {BARE-JID: AFFILIATION},
--    "kick": [bare user JIDs], "ban": [bare user JIDs],
--    "voice": {BARE-JID: true | false}, "from": BARE-JID (one-to-one only)}
-- With "create" a room this server does not hold is made first (persistent,
-- not listed, as the clients configure theirs: a room the API server made
-- without a client, a face-to-face group). "affiliations" then sets each
-- user's affiliation in the room ("owner", "admin", "member", "none"): the
-- new owner of a room handed over, the members of a made room. Without
-- "body" an entry only does these.
-- For a room that exists here the room sends
--   <message type="groupchat" from="ROOM-JID" id="ID"><body>TEXT</body></message>
-- to every session of every occupant (unless "occupants" is false), and to
-- every online session of each user of "to" who is not in the room (a
-- member just added); then the occupants of the users of "kick" are removed
-- from the room (role none, status 307: a member kicked out of a live
-- room); the users of "ban" are then made outcasts of the room, which
-- refuses them when they come back (a viewer kicked out of a live room);
-- "voice" false takes a user's voice in the room (a muted member: an
-- occupant becomes a visitor, and so does every later occupant of that
-- user, whose messages the room refuses), true gives it back; with
-- "destroy" the room is destroyed after that.
-- An entry with "occupants" false about a room this server does not hold
-- is dropped. For a room this server does not hold otherwise, and without
-- "room", the system account (10000@ the main host, or
-- zin_room_messages_system_jid) sends TEXT one-to-one, as a "chat"
-- message, to every online session of each user of "to". With "from" (an
-- account of the main host: the payment account "1100@" the host) and no
-- "room", that account sends TEXT as a "chat" message to the bare JID of
-- each user of "to", routed as any chat message, so that a user who is not
-- online gets it later (mod_zin_redeliver keeps it). ID is the body's
-- "messageId" when it has one. The answer is {"sent": N} with the number
-- of entries taken; a body that is no JSON array gets 400.

local json = require "util.json";
local st = require "util.stanza";
local jid_bare = require "util.jid".bare;
local jid_prep = require "util.jid".prep;
local jid_split = require "util.jid".split;
local new_id = require "util.id".medium;

module:depends("http");
local mod_muc = module:depends("muc");
local get_room_from_jid = rawget(mod_muc, "get_room_from_jid");
local create_room = rawget(mod_muc, "create_room");
local secret = module:require("zin_stack_secret");
local main_host = module.host:gsub("^muc%.", "");
local system_jid = module:get_option_string("zin_room_messages_system_jid", "10000@" .. main_host);

if not secret then
	module:log("error", "No room messages: a readable zin_archive_feed_secret_file is needed");
end

-- Sends a copy of `message` to every online session of the bare JID.
local function send_to_sessions(message, bare)
	local user = prosody.bare_sessions[bare];
	if not user then return 0; end
	local count = 0;
	for _, session in pairs(user.sessions) do
		local copy = st.clone(message);
		copy.attr.to = session.full_jid;
		module:send(copy);
		count = count + 1;
	end
	return count;
end

local function message_id(text)
	local body = json.decode(text);
	if type(body) == "table" and type(body.messageId) == "string" and body.messageId ~= "" then
		return body.messageId;
	end
	return new_id();
end

local affiliation_names = { owner = true, admin = true, member = true, none = true };

-- Makes the room when asked and it is not here; sets the affiliations
-- named. Returns the room (nil when there is none) and whether the entry
-- asked for anything of this.
local function prepare_room(entry, room_jid)
	local room = room_jid and get_room_from_jid and get_room_from_jid(room_jid);
	local asked = entry.create == true or type(entry.affiliations) == "table";
	if not room and entry.create == true and room_jid and create_room then
		room = create_room(room_jid);
		if room then
			room:set_persistent(true);
			room:set_public(false);
			room:save(true);
			module:log("info", "Room %s made for the API server", room_jid);
		end
	end
	if room and type(entry.affiliations) == "table" then
		for user, affiliation in pairs(entry.affiliations) do
			local bare = type(user) == "string" and jid_prep(user);
			if bare and type(affiliation) == "string" and affiliation_names[affiliation] then
				local ok, err = room:set_affiliation(true, jid_bare(bare), affiliation ~= "none" and affiliation or nil);
				if not ok then
					module:log("warn", "Room %s: affiliation of %s not set (%s)", room_jid, bare, tostring(err));
				end
			else
				module:log("warn", "Room %s: affiliation entry dropped", tostring(room_jid));
			end
		end
	end
	return room, asked;
end

-- Removes every occupant of the users named (bare JIDs) from the room.
local function kick_occupants(room, room_jid, users)
	local named = {};
	for _, user in ipairs(users) do
		local bare = type(user) == "string" and jid_prep(user);
		if bare then named[jid_bare(bare)] = true; end
	end
	local nicks = {};
	for nick, occupant in room:each_occupant() do
		if named[occupant.bare_jid] then nicks[#nicks + 1] = nick; end
	end
	for _, nick in ipairs(nicks) do
		local ok, err = room:set_role(true, nick, "none", "Removed from the room");
		if not ok then
			module:log("warn", "Room %s: occupant %s not removed (%s)", room_jid, nick, tostring(err));
		end
	end
end

-- Makes the users named (bare JIDs) outcasts of the room.
local function ban_users(room, room_jid, users)
	for _, user in ipairs(users) do
		local bare = type(user) == "string" and jid_prep(user);
		if bare then
			local ok, err = room:set_affiliation(true, jid_bare(bare), "outcast", "Removed from the room");
			if not ok then
				module:log("warn", "Room %s: %s not made an outcast (%s)", room_jid, bare, tostring(err));
			end
		else
			module:log("warn", "Room %s: ban entry dropped", room_jid);
		end
	end
end

-- The users without voice in a room, kept with the room.
local function voiceless_of(room)
	local voiceless = room._data.zin_voiceless;
	if type(voiceless) ~= "table" then
		voiceless = {};
		room._data.zin_voiceless = voiceless;
	end
	return voiceless;
end

-- Takes or gives back the voice of the users named ({BARE-JID: bool}).
local function set_voices(room, room_jid, voices)
	local voiceless = voiceless_of(room);
	for user, voice in pairs(voices) do
		local bare = type(user) == "string" and jid_prep(user);
		if bare and type(voice) == "boolean" then
			bare = jid_bare(bare);
			voiceless[bare] = (not voice) or nil;
			local from, to = "participant", "visitor";
			if voice then from, to = "visitor", "participant"; end
			local nicks = {};
			for nick, occupant in room:each_occupant() do
				if occupant.bare_jid == bare and occupant.role == from then nicks[#nicks + 1] = nick; end
			end
			for _, nick in ipairs(nicks) do
				local ok, err = room:set_role(true, nick, to, voice and "Voice given back" or "Muted");
				if not ok then
					module:log("warn", "Room %s: role of %s not changed (%s)", room_jid, nick, tostring(err));
				end
			end
		else
			module:log("warn", "Room %s: voice entry dropped", room_jid);
		end
	end
	room:save(true);
end

-- A user without voice comes back as a visitor.
module:hook("muc-occupant-pre-join", function(event)
	local voiceless = event.room._data.zin_voiceless;
	local occupant = event.occupant;
	if type(voiceless) == "table" and occupant and voiceless[occupant.bare_jid]
		and occupant.role == "participant" then
		occupant.role = "visitor";
	end
end);

local function deliver(entry)
	local room_jid = type(entry.room) == "string" and jid_prep(entry.room) or nil;
	local room, asked = prepare_room(entry, room_jid);
	local text = entry.body;
	if type(text) ~= "string" or text == "" then return asked and room ~= nil; end
	local to = type(entry.to) == "table" and entry.to or {};
	local id = message_id(text);
	if room then
		local message = st.message({ from = room_jid, type = "groupchat", id = id })
			:tag("body"):text(text):up();
		local inside = {};
		for _, occupant in room:each_occupant() do
			inside[occupant.bare_jid] = true;
		end
		if entry.occupants ~= false then room:broadcast_message(st.clone(message)); end
		for _, user in ipairs(to) do
			local bare = type(user) == "string" and jid_prep(user);
			if bare and not inside[jid_bare(bare)] then send_to_sessions(message, jid_bare(bare)); end
		end
		module:log("debug", "Room %s sent message %s", room_jid, id);
		if type(entry.kick) == "table" then kick_occupants(room, room_jid, entry.kick); end
		if type(entry.ban) == "table" then ban_users(room, room_jid, entry.ban); end
		if type(entry.voice) == "table" then set_voices(room, room_jid, entry.voice); end
		if entry.destroy then
			room:destroy(nil, "The room was dissolved");
			module:log("info", "Room %s destroyed", room_jid);
		end
		return true;
	end
	if not room_jid and type(entry.from) == "string" then
		local speaker = jid_prep(entry.from);
		local speaker_host = speaker and select(2, jid_split(speaker));
		if not speaker or speaker_host ~= main_host then
			module:log("warn", "Message %s dropped: it may speak only for an account of %s", id, main_host);
			return false;
		end
		speaker = jid_bare(speaker);
		for _, user in ipairs(to) do
			local bare = type(user) == "string" and jid_prep(user);
			if bare then
				module:send(st.message({ from = speaker, to = jid_bare(bare), type = "chat", id = id })
					:tag("body"):text(text):up());
			end
		end
		module:log("debug", "Message %s sent one-to-one by %s", id, speaker);
		return true;
	end
	if entry.occupants == false then
		-- About a room just made: without the room here there is nothing
		-- to join yet (a member joining first would make it his).
		module:log("debug", "Message %s dropped: room %s not here", id, tostring(room_jid));
		return false;
	end
	local message = st.message({ from = system_jid, type = "chat", id = id })
		:tag("body"):text(text):up();
	for _, user in ipairs(to) do
		local bare = type(user) == "string" and jid_prep(user);
		if bare then send_to_sessions(message, jid_bare(bare)); end
	end
	module:log("debug", "Message %s sent one-to-one by %s (room %s not here)", id, system_jid,
		tostring(room_jid));
	return true;
end

local function on_post(event)
	local request, response = event.request, event.response;
	if not secret or request.headers.x_zin_feed_secret ~= secret then
		module:log("warn", "Room messages refused: not the stack's API server");
		return 403;
	end
	local batch = json.decode(request.body or "");
	if type(batch) ~= "table" then return 400; end
	local sent = 0;
	for _, entry in ipairs(batch) do
		if type(entry) == "table" and deliver(entry) then sent = sent + 1; end
	end
	response.headers.content_type = "application/json";
	return json.encode({ sent = sent });
end

module:provides("http", {
	name = "zin_room_messages";
	route = {
		["POST /"] = on_post;
	};
});
