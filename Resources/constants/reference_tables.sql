-- The reference tables whose rows are generated at build time from Debian
-- data packages by tools/reference_tables (run after every script of this
-- folder). Only the tables are made here.

-- The area tree: countries (type 1) and their first-level subdivisions
-- (type 2, parent_Id the country). `name` is the Simplified Chinese name;
-- one name column per language code. Types 3 (city) and 4 (district) have
-- no source and no rows.
CREATE TABLE tb_areas (
  id        INTEGER PRIMARY KEY,
  type      INTEGER NOT NULL,
  parent_Id INTEGER NOT NULL DEFAULT 0,
  name      TEXT NOT NULL,
  zh        TEXT,
  big5      TEXT,
  malay     TEXT,
  th        TEXT,
  en        TEXT
);
CREATE INDEX tb_areas_children ON tb_areas (type, parent_Id);

-- Phone country codes: the country's id in tb_areas, its names, its
-- dialling code (digits, no "+") and a price the app carries along.
CREATE TABLE SMS_country (
  id     INTEGER PRIMARY KEY,
  zh     TEXT,
  en     TEXT,
  big5   TEXT,
  prefix INTEGER NOT NULL,
  price  REAL NOT NULL DEFAULT 0
);

-- The emoji of the emoji panel, in `sort` order. A message writes an emoji
-- as "[english]" or "[chinese]", so both names are unique; `filename` is the
-- image name ("emoji_" and the code points in hex).
CREATE TABLE emoji (
  filename TEXT NOT NULL UNIQUE,
  english  TEXT NOT NULL UNIQUE,
  chinese  TEXT NOT NULL UNIQUE,
  sort     INTEGER NOT NULL
);
