-- mod_zin_receipts: delivery receipts (XEP-0184, "urn:xmpp:receipts") sent
-- by the server, as the chat server of this system does.
--
-- On the main host: a one-to-one message of type "chat" with an id and a
-- receipt request, from a client session, to a recipient that has a session
-- online, is answered to its sender on the recipient's behalf:
--   <message from="RECIPIENT (as addressed)" to="SENDER" type="chat">
--     <received xmlns="urn:xmpp:receipts" id="ID"/></message>
-- A message to the sender's own bare JID (an announcement to the user's
-- other clients) is left for those clients to answer. With mod_zin_redeliver
-- loaded, the messages it keeps never get here: it sends their receipts
-- when the recipient acknowledges them, except for a message it keeps while
-- the recipient has no session to hand it to ("zin-redeliver/kept"), which
-- is answered here at once, as a message to an online recipient is: the
-- server has it, and the sender need not send it again.
--
-- On a multi-user-chat component: a group message with an id and a receipt
-- request that the room accepts is answered from the room's bare JID with
-- type "groupchat".
--
-- Tests silence the module by creating the file <data_path>/zin_receipts.off
-- (and wake it by removing the file), or for a whole run with the option
-- zin_receipts_silent = true.

local st = require "util.stanza";
local jid_bare = require "util.jid".bare;

local xmlns_receipts = "urn:xmpp:receipts";
local silence_file = prosody.paths.data .. "/zin_receipts.off";
local always_silent = module:get_option_boolean("zin_receipts_silent", false);

local function silenced()
	if always_silent then return true; end
	local f = io.open(silence_file, "r");
	if f then
		f:close();
		return true;
	end
	return false;
end

local function wants_receipt(stanza)
	return stanza.attr.id ~= nil and stanza.attr.id ~= ""
		and stanza:get_child("request", xmlns_receipts) ~= nil;
end

local function receipt(from, to, type, id)
	return st.message({ from = from, to = to, type = type })
		:tag("received", { xmlns = xmlns_receipts, id = id }):up();
end

local function recipient_online(to)
	if prosody.full_sessions[to] then return true; end
	local user = prosody.bare_sessions[jid_bare(to)];
	return user ~= nil and user.top_resources ~= nil and #user.top_resources > 0;
end

local function on_chat(event)
	local origin, stanza = event.origin, event.stanza;
	if stanza.attr.type ~= "chat" or origin.type ~= "c2s" or not wants_receipt(stanza) then return; end
	local to, from = stanza.attr.to, stanza.attr.from;
	if not to or not from then return; end
	if to == jid_bare(from) then return; end -- to my own other clients: they answer
	if not recipient_online(to) then return; end
	if silenced() then
		module:log("debug", "Receipts silenced; none for %s", stanza.attr.id);
		return;
	end
	origin.send(receipt(to, from, "chat", stanza.attr.id));
end

-- A message mod_zin_redeliver keeps for a recipient without a session;
-- true when answered.
local function on_kept(event)
	local origin, stanza = event.origin, event.stanza;
	if not origin or origin.type ~= "c2s" or not wants_receipt(stanza) then return; end
	if silenced() then
		module:log("debug", "Receipts silenced; none for %s", stanza.attr.id);
		return;
	end
	origin.send(receipt(stanza.attr.to, stanza.attr.from, "chat", stanza.attr.id));
	return true;
end

local function on_groupchat(event)
	local origin, stanza, room = event.origin, event.stanza, event.room;
	if not wants_receipt(stanza) or not origin or not room then return; end
	if silenced() then
		module:log("debug", "Receipts silenced; none for %s", stanza.attr.id);
		return;
	end
	origin.send(receipt(room.jid, stanza.attr.from, "groupchat", stanza.attr.id));
end

if module:get_host_type() == "component" then
	-- After the room's own checks (the speaking role), which stop refused
	-- messages before this runs.
	module:hook("muc-occupant-groupchat", on_groupchat, -10);
else
	-- Before the message is delivered (mod_message handles it at -1).
	module:hook("message/bare", on_chat, 10);
	module:hook("message/full", on_chat, 10);
	module:hook("zin-redeliver/kept", on_kept);
end
