-- The tables of the constants database "constant.db" that ships with the
-- app (read-only at run time). Built at build time by
-- tools/constants_db from this file first, then every other *.sql file of
-- this folder in name order.

-- Interface texts: one row per key (`ios`), one column per language code.
-- A key may appear once; the build fails on a repeated key.
CREATE TABLE lang (
  ios   TEXT NOT NULL UNIQUE,
  zh    TEXT,  -- Simplified Chinese
  big5  TEXT,  -- Traditional Chinese
  malay TEXT,  -- Malay
  th    TEXT,  -- Thai
  en    TEXT   -- English; also the texts for any other language code
);
