-- mod_zin_archive_feed: hands every chat message the server routes to the
-- development API server's chat archive, whose history endpoints the client
-- reads (the local server stack: scripts/run-server, tests/support/stack).
--
-- On the main host: a one-to-one message of type "chat" with a body, from a
-- client session, to another user (not to the sender's own account: those
-- are announcements and copies for the user's other clients). On a
-- multi-user-chat component: a group message with a body that the room
-- accepted, with the sender's real JID.
--
-- Messages are posted in batches, as a JSON array, to the address of the
-- option zin_archive_feed_url, one request at a time:
--   [{"id", "type": "chat" | "groupchat", "from", "to", "body", "stanza"}, ...]
-- with the header X-Zin-Feed-Secret carrying the secret read from the file
-- named by zin_archive_feed_secret_file (the stack writes it, mode 0600).
-- The secret is never logged. A batch that does not get through (the API
-- server restarting) is kept and posted again a second later; the archive
-- stores a message id once, so a batch posted twice does no harm. At most
-- zin_archive_feed_queue_limit messages (default 100000) wait; beyond that
-- the oldest are dropped with an error in the log.

local http = require "net.http";
local json = require "util.json";
local jid_bare = require "util.jid".bare;

local feed_url = module:get_option_string("zin_archive_feed_url");
local queue_limit = module:get_option_number("zin_archive_feed_queue_limit", 100000);
local batch_size = 500;

local secret = module:require("zin_stack_secret");
if not feed_url or not secret then
	module:log("error", "No archive feed: zin_archive_feed_url and a readable zin_archive_feed_secret_file are needed");
	return;
end

local queue = {};
-- How many messages at the front of the queue are being posted.
local in_flight = 0;
local scheduled = false;

local flush;

local function schedule(delay)
	if scheduled then return; end
	scheduled = true;
	module:add_timer(delay, function()
		scheduled = false;
		flush();
	end);
end

function flush()
	if in_flight > 0 or #queue == 0 then return; end
	local batch = {};
	for i = 1, math.min(batch_size, #queue) do batch[i] = queue[i]; end
	in_flight = #batch;
	http.request(feed_url, {
		method = "POST";
		body = json.encode_array(batch);
		headers = {
			["Content-Type"] = "application/json";
			["X-Zin-Feed-Secret"] = secret;
		};
	}, function(_, code)
		local posted = in_flight;
		in_flight = 0;
		local refused = type(code) == "number" and code >= 400 and code < 500;
		if code == 200 or refused then
			-- Taken (stored or skipped by the archive), or refused for good (a
			-- wrong secret, a batch it cannot read): off the queue either way.
			if refused then
				module:log("error", "The archive refused %d messages (HTTP %d); they are dropped", posted, code);
			end
			local rest = {};
			for i = posted + 1, #queue do rest[#rest + 1] = queue[i]; end
			queue = rest;
			if #queue > 0 then schedule(0); end
		else
			module:log("warn", "The archive did not take %d messages (%s); posting again in a second",
				#batch, tostring(code));
			schedule(1);
		end
	end);
end

local function enqueue(stanza, from, to, kind)
	local body = stanza:get_child_text("body");
	if not body or body == "" then return; end
	queue[#queue + 1] = {
		id = stanza.attr.id or "";
		type = kind;
		from = from;
		to = to;
		body = body;
		stanza = tostring(stanza);
	};
	if #queue > queue_limit then
		module:log("error", "Archive feed queue full; the oldest message is dropped");
		table.remove(queue, in_flight + 1);
	end
	-- Messages that arrive together go in one batch.
	schedule(0.01);
end

local function on_chat(event)
	local origin, stanza = event.origin, event.stanza;
	if stanza.attr.type ~= "chat" or not origin or origin.type ~= "c2s" then return; end
	local from, to = stanza.attr.from, stanza.attr.to;
	if not from or not to or jid_bare(to) == jid_bare(from) then return; end
	enqueue(stanza, from, to, "chat");
end

local function on_groupchat(event)
	local room, stanza = event.room, event.stanza;
	if not room or not event.from then return; end
	enqueue(stanza, event.from, room.jid, "groupchat");
end

if module:get_host_type() == "component" then
	-- After the room's own checks (the speaking role), which stop refused
	-- messages before this runs.
	module:hook("muc-occupant-groupchat", on_groupchat, -20);
else
	-- Before mod_zin_redeliver (20), which takes the messages it keeps.
	module:hook("message/bare", on_chat, 30);
	module:hook("message/full", on_chat, 30);
end
