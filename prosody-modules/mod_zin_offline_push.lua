-- mod_zin_offline_push: tells the development API server about every chat
-- message to a user of this host who has no online resource, so that the
-- stack's push service wakes that user's devices (the local server stack:
-- scripts/run-server, tests/support/stack).
--
-- A one-to-one message of type "chat" with a body, from a client session, to
-- another user of this host none of whose sessions is available (has sent
-- its presence) is posted, one request a message, to the address of the
-- option zin_offline_push_url as a JSON object
--   {"id", "from", "to", "body"}
-- with the header X-Zin-Feed-Secret carrying the secret read from the file
-- named by zin_archive_feed_secret_file (the stack's shared secret, never
-- logged). The API server decides what is pushed. The message itself goes
-- on as usual (kept for the user by mod_zin_redeliver); a push that does not
-- get through is logged and not tried again.

local http = require "net.http";
local json = require "util.json";
local jid_bare = require "util.jid".bare;
local jid_split = require "util.jid".split;

local push_url = module:get_option_string("zin_offline_push_url");

local secret = module:require("zin_stack_secret");
if not push_url or not secret then
	module:log("error", "No offline pushes: zin_offline_push_url and a readable zin_archive_feed_secret_file are needed");
	return;
end

local function online(username)
	local user = prosody.bare_sessions[username .. "@" .. module.host];
	if not user then return false; end
	for _, session in pairs(user.sessions) do
		if session.presence then return true; end
	end
	return false;
end

local function on_chat(event)
	local origin, stanza = event.origin, event.stanza;
	if stanza.attr.type ~= "chat" or not origin or origin.type ~= "c2s" then return; end
	local body = stanza:get_child_text("body");
	local from, to = stanza.attr.from, stanza.attr.to;
	if not body or body == "" or not from or not to then return; end
	local username, host = jid_split(to);
	if not username or host ~= module.host or jid_bare(to) == jid_bare(from) then return; end
	if online(username) then return; end
	http.request(push_url, {
		method = "POST";
		body = json.encode({ id = stanza.attr.id or ""; from = from; to = to; body = body });
		headers = {
			["Content-Type"] = "application/json";
			["X-Zin-Feed-Secret"] = secret;
		};
	}, function(_, code)
		if code ~= 200 then
			module:log("warn", "The push of message %s to %s was not taken (%s)", stanza.attr.id or "?", username,
				tostring(code));
		end
	end);
end

-- After mod_zin_archive_feed (30), before mod_zin_redeliver (20), which
-- takes the messages it keeps.
module:hook("message/bare", on_chat, 25);
module:hook("message/full", on_chat, 25);
