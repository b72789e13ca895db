-- mod_zin_ack: the batched acknowledgement of received messages
-- (namespace "xmpp:zin:ack").
--
-- After login the client asks for the protocol to be switched on:
--   <iq type="set" to="DOMAIN" id="..."><enable xmlns="xmpp:zin:ack">enable</enable></iq>
-- and is answered with a result carrying the text "enable" in that namespace.
-- From then on it sends the ids of the messages it received, in batches:
--   <iq type="set" to="DOMAIN"><id>UUID</id><body xmlns="xmpp:zin:ack">id1,id2,...</body></iq>
-- That IQ has no id and two children, which the stanza router would refuse
-- with bad-request before any IQ handler runs, so requests are taken from the
-- session's incoming stanza filter and never reach the router. A batch gets
-- no reply.
--
-- Each batch is appended to <data_path>/zin_ack.log as one line
-- "<bare jid> <ids as sent>", for tests to read.
--
-- Other modules hear of both requests through the host events
-- "zin-ack/enabled" { session } (after the answer) and "zin-ack/batch"
-- { session, ids }.

local filters = require "util.filters";
local st = require "util.stanza";
local jid_bare = require "util.jid".bare;

local xmlns_ack = "xmpp:zin:ack";
local record_file = prosody.paths.data .. "/zin_ack.log";

local function text_of(element)
	local text = element:get_text();
	if text then
		text = text:gsub("^%s+", ""):gsub("%s+$", "");
	end
	return text or "";
end

local function record_batch(session, ids)
	local f, err = io.open(record_file, "a");
	if not f then
		module:log("error", "Cannot record acknowledgement batch in %s: %s", record_file, err);
		return;
	end
	f:write(jid_bare(session.full_jid or ""), " ", (ids:gsub("[\r\n]", "")), "\n");
	f:close();
end

local function is_enable_request(stanza)
	local enable = stanza:get_child("enable", xmlns_ack);
	if enable then return true; end
	local query = stanza:get_child("query", xmlns_ack);
	return query ~= nil and text_of(query):find("enable", 1, true) ~= nil;
end

local function on_stanza_in(stanza, session)
	if stanza.name ~= "iq" or stanza.attr.xmlns ~= nil or session.type ~= "c2s" then
		return stanza;
	end
	local to = stanza.attr.to;
	if to and to ~= session.host then
		return stanza;
	end

	local batch = stanza:get_child("body", xmlns_ack) or stanza:get_child("ack", xmlns_ack);
	if stanza.attr.type == "set" and batch then
		local ids = text_of(batch);
		local batch_id = stanza:get_child_text("id");
		module:log("debug", "Acknowledgement batch %s from %s: %s", batch_id or "(no id)",
			session.full_jid, ids);
		record_batch(session, ids);
		module:fire_event("zin-ack/batch", { session = session, ids = ids });
		return nil; -- consumed; no reply is expected
	end

	if (stanza.attr.type == "set" or stanza.attr.type == "get") and is_enable_request(stanza) then
		module:log("debug", "Acknowledgements switched on for %s", session.full_jid);
		local reply = st.stanza("iq", {
			type = "result", id = stanza.attr.id, from = session.host, to = session.full_jid,
		}):tag("enable", { xmlns = xmlns_ack }):text("enable"):up();
		session.send(reply);
		module:fire_event("zin-ack/enabled", { session = session });
		return nil;
	end

	return stanza;
end

local function attach(session)
	filters.add_filter(session, "stanzas/in", on_stanza_in, 100);
end

module:hook("resource-bind", function(event)
	attach(event.session);
end);

-- Sessions that were already bound when the module was (re)loaded.
for _, session in pairs(prosody.full_sessions) do
	if session.host == module.host then
		attach(session);
	end
end

function module.unload()
	for _, session in pairs(prosody.full_sessions) do
		if session.host == module.host then
			filters.remove_filter(session, "stanzas/in", on_stanza_in);
		end
	end
end
