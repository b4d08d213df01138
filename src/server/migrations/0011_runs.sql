-- Runs: every score report carries the recording of the game that earned it. A report keeps its
-- run and queues a verification job in the same transaction; the score ranks only once a verifier
-- has replayed the run and accepted it.

-- A session's public id: 16 lower-case hex digits, random (not derived from the token), no
-- secret. A run names the session that played it by it.
ALTER TABLE sessions ADD COLUMN session_id text;
UPDATE sessions SET session_id = substr(md5(random()::text || clock_timestamp()::text || encode(token_hash, 'hex')), 1, 16);
ALTER TABLE sessions ALTER COLUMN session_id SET NOT NULL;
CREATE UNIQUE INDEX sessions_by_session_id ON sessions (session_id);

CREATE TABLE runs (
    id bigserial PRIMARY KEY,
    -- What the clients know the run by: random, 20 lower-case hex digits after an "r".
    public_id text NOT NULL UNIQUE,
    leaderboard_id text NOT NULL,
    account_id bigint NOT NULL REFERENCES accounts (id),
    -- The posting session's public id, and the run's nonce: a nonce is taken once per account.
    session_id text NOT NULL,
    nonce text NOT NULL,
    build text NOT NULL,
    score bigint NOT NULL CHECK (score >= 0),
    reported_ms bigint NOT NULL,
    status text NOT NULL CHECK (status IN ('pending', 'accepted', 'rejected', 'unverifiable')),
    first_bad_frame bigint,
    reason text NOT NULL DEFAULT '',
    verdict_ms bigint,
    -- The run file as it was posted (gzip).
    data bytea NOT NULL,
    UNIQUE (account_id, nonce)
);
CREATE INDEX runs_by_owner ON runs (account_id, reported_ms);

-- The runs waiting for a verifier. A worker leases a job (FOR UPDATE SKIP LOCKED, then a lease
-- time); a job whose lease ran out is taken again, up to a bounded number of attempts.
CREATE TABLE run_jobs (
    run_id bigint PRIMARY KEY REFERENCES runs (id),
    queued_ms bigint NOT NULL,
    attempts integer NOT NULL DEFAULT 0,
    leased_until_ms bigint NOT NULL DEFAULT 0,
    worker text NOT NULL DEFAULT ''
);
CREATE INDEX run_jobs_by_lease ON run_jobs (leased_until_ms, queued_ms);

-- The accepted run that earned a kept score (null: a score kept before runs were reported).
ALTER TABLE scores ADD COLUMN run_id bigint REFERENCES runs (id);
