-- Velmora's results database on a PostgreSQL server.
-- Run it as a superuser (on Debian: sudo -u postgres), in a UTF8 database:
--   sudo -u postgres psql -d velmora -f velmora-server.sql
-- It makes two group roles, which a plain owner of the database may not do;
-- psql stops at the first error and says so, instead of going on.
-- Running it again changes nothing that is already there.
-- Then one login role per computer (or per room) in the pupils' group, made
-- by velmora-server-roles beside this file; see its head.

\set ON_ERROR_STOP on

-- Every finished run: the seven fields the result window shows, the record's
-- key (made on the pupil's computer, so a record sent twice is kept once) and
-- the time the server stored it. Velmora makes the part between the markers
-- itself where the user may (and no roles); the tables are this text alone.
-- [tables]
CREATE TABLE IF NOT EXISTS "Base" (
    "Фамилия и имя" text,
    "Название теста" text,
    "Тематика теста" text,
    "Количество правельных ответов" integer,
    "Время" text,
    "Число вопросов" text,
    "Результат" text,
    "record_key" uuid PRIMARY KEY,
    "stored_at" timestamptz NOT NULL DEFAULT clock_timestamp()
);
-- the results window walks the records in the order they were stored
CREATE INDEX IF NOT EXISTS "Base_stored_at" ON "Base" ("stored_at", "record_key");

-- How each question of a run was answered, for the summary's item analysis;
-- it goes with its record.
CREATE TABLE IF NOT EXISTS "Answers" (
    "record_key" uuid NOT NULL REFERENCES "Base" ("record_key") ON DELETE CASCADE,
    "question" integer NOT NULL,
    "variant" integer NOT NULL,
    "right" boolean NOT NULL,
    PRIMARY KEY ("record_key", "question")
);
-- [/tables]

-- Two groups. Login roles for the computers and the teachers join them:
--   velmora-server-roles room12-pc01 room12-pc02 ...   (pupils' computers)
--   CREATE ROLE ivanova LOGIN IN ROLE velmora_teacher;  (each teacher)
-- One role per computer: a pupil who reads that computer's password file can
-- only add records as that computer, or change that role's own password or
-- defaults, which stops that one computer alone (its records wait on it);
-- the others store as before, and no pupil role can read any record.
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'velmora_pupil') THEN
        CREATE ROLE velmora_pupil NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'velmora_teacher') THEN
        CREATE ROLE velmora_teacher NOLOGIN;
    END IF;
END
$$;

REVOKE ALL ON "Base" FROM PUBLIC;
-- pupils' computers only add records; the server sets the time itself
GRANT INSERT ("Фамилия и имя", "Название теста", "Тематика теста",
              "Количество правельных ответов", "Время", "Число вопросов",
              "Результат", "record_key") ON "Base" TO velmora_pupil;
-- teachers read, correct "Результат", delete, and send their own computer's results
GRANT SELECT, DELETE ON "Base" TO velmora_teacher;
GRANT INSERT ("Фамилия и имя", "Название теста", "Тематика теста",
              "Количество правельных ответов", "Время", "Число вопросов",
              "Результат", "record_key") ON "Base" TO velmora_teacher;
GRANT UPDATE ("Результат") ON "Base" TO velmora_teacher;

REVOKE ALL ON "Answers" FROM PUBLIC;
GRANT INSERT ON "Answers" TO velmora_pupil;
GRANT SELECT, INSERT ON "Answers" TO velmora_teacher;
