-- mod_zin_redeliver: messages kept until the recipient acknowledges them, as
-- the chat server of this system does.
--
-- A user who has switched the batched acknowledgement on (mod_zin_ack, the
-- "xmpp:zin:ack" enable request) gets every one-to-one chat message with an
-- id and a body through this module: the message is kept (in the module's
-- storage, so it survives a restart of the server) and delivered to those
-- of the user's sessions that have switched the acknowledgement on; a user
-- without such a session gets it later. At each new session's enable
-- request every kept message is delivered again, oldest first. A message is
-- let go when the user acknowledges its id in an "xmpp:zin:ack" batch; only
-- then is the delivery receipt (XEP-0184 "received") sent to the sender on
-- the recipient's behalf, so a receipt always means the recipient has the
-- message. Messages taken here never reach mod_message or mod_zin_receipts.
--
-- A message to a user who has never switched it on and has no session at
-- all is kept the same way, so a friend who has not signed in yet gets it at
-- the first sign-in.
--
-- A message to the sender's own bare JID (an announcement to the user's
-- other clients) is left alone.
--
-- For fault tests, a client may break every connection of a user of this
-- host as a failing network would: what the server sends from then on is
-- lost, and a moment later the connection drops without a stream close. It
-- sends to the host:
--   <message to="DOMAIN"><drop xmlns="urn:zin:test:fault" user="LOCALPART"/></message>

local st = require "util.stanza";
local jid_bare = require "util.jid".bare;
local jid_split = require "util.jid".split;
local usermanager = require "core.usermanager";

local xmlns_receipts = "urn:xmpp:receipts";
local xmlns_fault = "urn:zin:test:fault";

-- Per user: { enabled = true, order = { id, ... } } (the ids kept, oldest first).
local users = module:open_store("zin_redeliver");
-- Per user and id: { id, from, to, stanza (preserialized), answered (the
-- receipt went when it was kept) }.
local messages = module:open_store("zin_redeliver_messages");

local cache = {};

local function message_key(username, id)
	return username .. " " .. id;
end

local function record_of(username)
	local record = cache[username];
	if record then return record; end
	local stored, err = users:get(username);
	if err then
		module:log("error", "Cannot read the kept messages of %s: %s", username, err);
	end
	record = stored or {};
	record.order = record.order or {};
	record.index = {};
	for _, id in ipairs(record.order) do record.index[id] = true; end
	cache[username] = record;
	return record;
end

local function save_record(username, record)
	local ok, err = users:set(username, { enabled = record.enabled, order = record.order });
	if not ok then
		module:log("error", "Cannot store the kept messages of %s: %s", username, err);
	end
end

local function ready_sessions(username)
	local ready = {};
	local user = prosody.bare_sessions[username .. "@" .. module.host];
	if user then
		for _, session in pairs(user.sessions) do
			if session.zin_redeliver_ready then ready[#ready + 1] = session; end
		end
	end
	return ready;
end

local function on_message(event)
	local stanza = event.stanza;
	if stanza.attr.type ~= "chat" or not stanza:get_child("body") then return; end
	local id, to, from = stanza.attr.id, stanza.attr.to, stanza.attr.from;
	if not id or id == "" or not to or not from then return; end
	local username, host = jid_split(to);
	if not username or host ~= module.host or jid_bare(to) == jid_bare(from) then return; end
	local record = record_of(username);
	-- A user who has not switched the acknowledgement on yet gets the usual
	-- routing while any session of theirs is there; with none, the message
	-- is kept all the same (nothing else keeps it) and handed over at their
	-- first enable request.
	if not record.enabled and (prosody.bare_sessions[username .. "@" .. module.host]
			or not usermanager.user_exists(username, module.host)) then
		return;
	end

	local ready = ready_sessions(username);
	local kept = { id = id, from = from, to = to, stanza = st.preserialize(stanza) };
	local ok, err = messages:set(message_key(username, id), kept);
	if not ok then
		module:log("error", "Cannot keep message %s for %s: %s", id, username, err);
	end
	if not record.index[id] then
		record.index[id] = true;
		record.order[#record.order + 1] = id;
		save_record(username, record);
	end
	if #ready == 0 then
		-- Nobody to hand it to: the server has it, and says so. (A message
		-- it could not keep is not answered: the sender sends it again.)
		if ok and module:fire_event("zin-redeliver/kept", { origin = event.origin, stanza = stanza }) then
			kept.answered = true;
			messages:set(message_key(username, id), kept);
		end
		return true;
	end
	for _, session in ipairs(ready) do
		session.send(stanza);
	end
	return true;
end

local function on_enabled(event)
	local session = event.session;
	local username = session.username;
	if not username then return; end
	local record = record_of(username);
	if not record.enabled then
		record.enabled = true;
		save_record(username, record);
	end
	session.zin_redeliver_ready = true;
	for _, id in ipairs(record.order) do
		local kept = messages:get(message_key(username, id));
		if kept and kept.stanza then
			session.send(st.deserialize(kept.stanza));
		end
	end
end

local function on_batch(event)
	local session, ids = event.session, event.ids;
	local username = session.username;
	if not username or not ids then return; end
	local record = record_of(username);
	local settled, let_go = {}, false;
	for id in ids:gmatch("[^,%s]+") do
		if record.index[id] then
			record.index[id] = nil;
			let_go = true;
			local kept = messages:get(message_key(username, id));
			messages:set(message_key(username, id), nil);
			if kept and not kept.answered then settled[#settled + 1] = kept; end
		end
	end
	if not let_go then return; end
	local order = {};
	for _, id in ipairs(record.order) do
		if record.index[id] then order[#order + 1] = id; end
	end
	record.order = order;
	save_record(username, record);
	for _, kept in ipairs(settled) do
		module:send(st.message({ from = kept.to, to = kept.from, type = "chat" })
			:tag("received", { xmlns = xmlns_receipts, id = kept.id }):up());
	end
end

local function on_drop(event)
	local origin, stanza = event.origin, event.stanza;
	local drop = stanza:get_child("drop", xmlns_fault);
	if not drop then return; end
	if origin.type ~= "c2s" or not drop.attr.user then return true; end
	local user = prosody.bare_sessions[drop.attr.user .. "@" .. module.host];
	if user then
		for _, session in pairs(user.sessions) do
			module:log("debug", "Dropping the connection of %s", session.full_jid);
			session.send = function() return true; end
			module:add_timer(0.1, function()
				local conn = session.conn;
				if conn then
					conn.writebuffer = {};
					conn:close();
				end
			end);
		end
	end
	return true;
end

-- Before mod_zin_receipts (10) and mod_message (-1).
module:hook("message/bare", on_message, 20);
module:hook("message/full", on_message, 20);
module:hook("message/host", on_drop, 20);
module:hook("zin-ack/enabled", on_enabled);
module:hook("zin-ack/batch", on_batch);
