-- The local server stack's shared secret, for the modules that post to the
-- development API server (module:require "zin_stack_secret"): the text of
-- the file named by zin_archive_feed_secret_file (the stack writes it, mode
-- 0600), surrounding white space dropped; nil when there is none. Never
-- logged.

local secret_file = module:get_option_string("zin_archive_feed_secret_file");
if not secret_file then return nil; end
local f = io.open(secret_file, "r");
if not f then return nil; end
local text = f:read("*a") or "";
f:close();
text = text:gsub("^%s+", ""):gsub("%s+$", "");
if text == "" then return nil; end
return text;
