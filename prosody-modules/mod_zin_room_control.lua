-- mod_zin_room_control: room-control messages sent by a room itself, as the
-- chat server of this system does (role changes, locks, membership, history
-- cleared: a group-chat message whose "from" is the room's bare JID, with no
-- occupant nickname, and a JSON message record as its body).
--
-- Loaded on the multi-user-chat component: by the tests' servers, and by
-- the local stack for its sample command (zpchat-devserver send-samples
-- --room). A client sends to the component host:
--   <message to="MUC-HOST">
--     <send xmlns="urn:zin:test:room-control" room="ROOM" id="ID" [to="JID"]>BODY</send>
--   </message>
-- ROOM is the room's name (the part before "@"), or its bare JID. Without
-- "to" the room sends
--   <message type="groupchat" from="ROOM@MUC-HOST" id="ID"><body>BODY</body></message>
-- to every session of every occupant, as its own messages are broadcast (so
-- it is also kept in the room's history); with "to" (a full JID) only to
-- that JID, occupant or not. "id" is optional (a fresh one is made).
--
-- The sender gets back <message from="MUC-HOST" type="normal"><sent
-- xmlns="urn:zin:test:room-control" id="ID"/></message> once the message is
-- on its way, or an error reply (item-not-found) when the room does not
-- exist and no "to" was given.
--
-- With zin_room_control_managers_only = true (the stack's configuration)
-- only an owner or administrator of the named room (its affiliation here)
-- may make it speak: the room must exist, with "to" as well, and anyone
-- else gets a "forbidden" error reply and nothing is sent.

local st = require "util.stanza";
local jid_bare = require "util.jid".bare;
local jid_split = require "util.jid".split;
local new_id = require "util.id".medium;

local xmlns_control = "urn:zin:test:room-control";

local mod_muc = module:depends("muc");
local get_room_from_jid = rawget(mod_muc, "get_room_from_jid");
local managers_only = module:get_option_boolean("zin_room_control_managers_only", false);

local function room_jid_of(name)
	if name:find("@", 1, true) then return jid_bare(name); end
	return name .. "@" .. module.host;
end

local function on_command(event)
	local origin, stanza = event.origin, event.stanza;
	local command = stanza:get_child("send", xmlns_control);
	if not command then return; end
	local name = command.attr.room;
	if not name or name == "" then
		origin.send(st.error_reply(stanza, "modify", "bad-request", "No room named"));
		return true;
	end
	local room_jid = room_jid_of(name);
	local id = command.attr.id;
	if not id or id == "" then id = new_id(); end
	if managers_only then
		local room = get_room_from_jid and get_room_from_jid(room_jid);
		local affiliation = room and room:get_affiliation(stanza.attr.from);
		if affiliation ~= "owner" and affiliation ~= "admin" then
			module:log("info", "Control message for %s refused: not sent by one of its managers", room_jid);
			origin.send(st.error_reply(stanza, "auth", "forbidden", "Only the room's owners and administrators may"));
			return true;
		end
	end
	local message = st.message({ from = room_jid, type = "groupchat", id = id })
		:tag("body"):text(command:get_text() or ""):up();

	local to = command.attr.to;
	if to and to ~= "" then
		message.attr.to = to;
		module:send(message);
	else
		local room = get_room_from_jid and get_room_from_jid(room_jid);
		if not room then
			origin.send(st.error_reply(stanza, "cancel", "item-not-found", "No room " .. room_jid));
			return true;
		end
		module:log("debug", "Room %s sends control message %s", room_jid, id);
		room:broadcast_message(message);
	end

	local node = jid_split(stanza.attr.from);
	module:log("debug", "Control message %s of %s sent for %s", id, room_jid, node or "?");
	origin.send(st.message({ from = module.host, to = stanza.attr.from, type = "normal" })
		:tag("sent", { xmlns = xmlns_control, id = id }):up());
	return true;
end

-- Before mod_muc's own handling of messages to the component host.
module:hook("message/host", on_command, 10);
