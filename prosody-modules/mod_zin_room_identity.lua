-- mod_zin_room_identity: the room service vouches for who speaks in a room,
-- as the chat server of this system does (a member's nickname is the
-- member's user id, and a message's real sender is known from the room, not
-- from what the sending client wrote into it).
--
-- Loaded on the multi-user-chat component (scripts/run-server, and the test
-- fixture ProsodyServer unless its Options::roomIdentity is false):
--   - A join, or a nickname change, under a nickname other than the node
--     (user name) of the sender's own JID, both as Prosody's nodeprep and
--     resourceprep leave them, is refused with
--       <presence type="error"><error type="modify">
--         <not-acceptable xmlns="urn:ietf:params:xml:ns:xmpp-stanzas"/>
--       </error></presence>
--     A refused first join leaves no room behind.
--   - New rooms are non-anonymous (whois "anyone": every occupant's real JID
--     is in the presence items members see), unless the component's option
--     muc_room_default_public_jids is set to false. An owner may still
--     reconfigure a room.
--   - A group message the room keeps in its history (the room's own and
--     mod_muc_mam's archive) carries its sender's real bare JID, while the
--     room is non-anonymous:
--       <addresses xmlns="http://jabber.org/protocol/address">
--         <address type="ofrom" jid="USER@DOMAIN"/>
--       </addresses>
--     The copies broadcast live do not (members know the real JIDs from the
--     presences). Any such addresses element a client puts into its own
--     group message is removed before the room handles the message further,
--     so only the room can name a sender.

local st = require "util.stanza";
local jid_split = require "util.jid".split;
local jid_resource = require "util.jid".resource;
local stringprep = require "util.encodings".stringprep;

local xmlns_address = "http://jabber.org/protocol/address";

local public_jids = module:get_option_boolean("muc_room_default_public_jids", true);

-- True when `occupant_jid` (ROOM@HOST/NICK) names the account `real_jid`
-- speaks for.
local function is_own_nick(real_jid, occupant_jid)
	local node = real_jid and jid_split(real_jid);
	local nick = occupant_jid and jid_resource(occupant_jid);
	if not node or not nick then return false; end
	node, nick = stringprep.nodeprep(node), stringprep.resourceprep(nick);
	return node ~= nil and node == nick;
end

local function refuse(event, room_jid)
	local stanza = event.stanza;
	module:log("debug", "%s may not be %s in a room", tostring(stanza.attr.from), tostring(stanza.attr.to));
	event.origin.send(st.error_reply(stanza, "modify", "not-acceptable",
		"The nickname in a room is the account's own user id", room_jid));
	return true;
end

-- A room that would be made by a refused join is never set up (nor kept
-- locked, with the refused user as its owner): before mod_muc's own
-- handlers, which make the creator the owner (-1) and keep the room (-1000).
module:hook("muc-room-pre-create", function(event)
	if not is_own_nick(event.stanza.attr.from, event.stanza.attr.to) then
		return refuse(event, event.room.jid);
	end
end, 50);

-- After mod_muc's defaults (1), which read the same option with false as
-- their default.
module:hook("muc-room-pre-create", function(event)
	if public_jids then event.room:set_whois("anyone"); end
end, 0);

-- After the nickname policies that may rewrite the nickname (0) and the
-- checks of malformed and invisible nicknames (2 and 1).
module:hook("muc-occupant-pre-join", function(event)
	if not is_own_nick(event.stanza.attr.from, event.occupant.nick) then
		return refuse(event, event.room.jid);
	end
end, -1);

module:hook("muc-occupant-pre-change", function(event)
	if not is_own_nick(event.stanza.attr.from, event.dest_occupant.nick) then
		return refuse(event, event.room.jid);
	end
end, -1);

local function is_address_list(tag)
	return tag.name == "addresses" and tag.attr.xmlns == xmlns_address;
end

-- Before every other handler of the message, so that none sees a client's
-- claim (the archive feed, the receipts, the room's history).
module:hook("muc-occupant-groupchat", function(event)
	event.stanza:maptags(function(tag)
		if is_address_list(tag) then return nil; end
		return tag;
	end);
end, 100);

-- The sender's address is put on the message itself while the room stores
-- it (every store copies what it keeps) and taken off again before the room
-- broadcasts it.
local added = setmetatable({}, { __mode = "k" });

-- Before every store of the history: the room's own (-1), mod_muc_mam's (0)
-- and mod_zin_muc_history_age's (10).
module:hook("muc-add-history", function(event)
	local room, stanza = event.room, event.stanza;
	if stanza.name ~= "message" or room:get_whois() ~= "anyone" then return; end
	local occupant = stanza.attr.from and room:get_occupant_by_nick(stanza.attr.from);
	if not occupant or added[stanza] then return; end
	local addresses = st.stanza("addresses", { xmlns = xmlns_address })
		:tag("address", { type = "ofrom", jid = occupant.bare_jid }):up();
	stanza:add_direct_child(addresses);
	added[stanza] = addresses;
end, 100);

-- After the history's own handler (0), which fires muc-add-history.
module:hook("muc-broadcast-message", function(event)
	local stanza = event.stanza;
	local addresses = added[stanza];
	if not addresses then return; end
	added[stanza] = nil;
	stanza:maptags(function(tag)
		if tag == addresses then return nil; end
		return tag;
	end);
end, -100);
