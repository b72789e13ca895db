-- mod_zin_muc_history_age: for tests of history windows, a room message
-- may say how old the room's history should take it to be, so that a test
-- can have messages older than a window without waiting for them to age.
--
-- Loaded on a multi-user-chat component. A group chat message that carries
--   <age xmlns="urn:zin:test:history" seconds="N"/>
-- is kept in the room's history as if it had been received N seconds ago
-- (its timestamp and its delay stamp); the marker itself is not kept. Every
-- other message goes to the history as Prosody keeps it.

local st = require "util.stanza";
local datetime = require "util.datetime";

local xmlns_age = "urn:zin:test:history";

module:hook("muc-add-history", function(event)
	local marker = event.stanza:get_child("age", xmlns_age);
	if not marker then return; end
	local age = tonumber(marker.attr.seconds);
	if not age or age < 0 then return; end
	local room = event.room;
	local length = room:get_historylength();
	if length == 0 then return; end

	local stanza = st.clone(event.stanza);
	stanza:maptags(function(tag)
		if tag.name == "age" and tag.attr.xmlns == xmlns_age then return nil; end
		return tag;
	end);
	stanza.attr.to = "";
	local ts = os.time() - age;
	stanza:tag("delay", { xmlns = "urn:xmpp:delay", from = room.jid, stamp = datetime.datetime(ts) }):up();

	local history = room._history;
	if not history then history = {}; room._history = history; end
	-- Kept in timestamp order, as the history is read newest first.
	local at = #history + 1;
	while at > 1 and history[at - 1].timestamp > ts do at = at - 1; end
	table.insert(history, at, { stanza = stanza, timestamp = ts });
	while #history > length do table.remove(history, 1); end
	return true;
end, 10);
