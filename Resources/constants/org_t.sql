-- The organisation tree and its department chooser: the title.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrganizVC_Organiz', '组织架构', '組織架構', 'Struktur organisasi', 'โครงสร้างองค์กร', 'Organisation');
