-- mod_zin_auth_text: the text of a refused login as this system's server
-- words it.
--
-- A client that sends the wrong password gets
--   <failure xmlns="urn:ietf:params:xml:ns:xmpp-sasl"><not-authorized/>
--     <text>Password not verified</text></failure>
-- in place of Prosody's own text. The text is the option
-- "zin_auth_failure_text" (default "Password not verified"). Other SASL
-- failures (malformed requests, unknown mechanisms) keep theirs.
--
-- mod_saslauth builds the reply after its "authentication-failure" event,
-- so the text is replaced in the outgoing stanza filter of sessions that
-- have not authenticated yet.

local filters = require "util.filters";

local xmlns_sasl = "urn:ietf:params:xml:ns:xmpp-sasl";
local failure_text = module:get_option_string("zin_auth_failure_text", "Password not verified");
local host = module.host;

local function rewrite(stanza, session)
	if type(stanza) ~= "table" or stanza.name ~= "failure" or stanza.attr.xmlns ~= xmlns_sasl then
		return stanza;
	end
	if session.host ~= host or not stanza:get_child("not-authorized") then
		return stanza;
	end
	stanza:maptags(function (tag)
		if tag.name == "text" then return nil; end
		return tag;
	end);
	-- build_reply leaves its cursor inside the old <text/>.
	stanza:reset();
	stanza:tag("text"):text(failure_text):up();
	module:log("debug", "SASL failure text set for %s", session.id or "a session");
	return stanza;
end

local function on_new_session(session)
	if session.type == "c2s_unauthed" then
		filters.add_filter(session, "stanzas/out", rewrite, 100);
	end
end

filters.add_filter_hook(on_new_session);

function module.unload()
	filters.remove_filter_hook(on_new_session);
end
