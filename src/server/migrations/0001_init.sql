-- The services' first schema: accounts, devices and their sessions, link codes, achievements,
-- leaderboard reports and saved games. Times are milliseconds since the Unix epoch (UTC).

CREATE TABLE accounts (
    id bigserial PRIMARY KEY,
    -- Stable, never shown; what the clients know the account by.
    player_id text NOT NULL UNIQUE,
    display_name text NOT NULL,
    created_ms bigint NOT NULL
);

-- One installation of the game. It joins an account when it signs in for the first time (a new
-- account) or redeems a link code (an existing one).
CREATE TABLE devices (
    id bigserial PRIMARY KEY,
    account_id bigint REFERENCES accounts (id),
    prompt_dismissed boolean NOT NULL DEFAULT false,
    signed_in boolean NOT NULL DEFAULT false,
    created_ms bigint NOT NULL
);
CREATE INDEX devices_by_account ON devices (account_id);

-- A device's bearer tokens, kept only as SHA-256 hashes.
CREATE TABLE sessions (
    token_hash bytea PRIMARY KEY,
    device_id bigint NOT NULL REFERENCES devices (id),
    created_ms bigint NOT NULL,
    last_used_ms bigint NOT NULL,
    revoked boolean NOT NULL DEFAULT false
);
CREATE INDEX sessions_by_device ON sessions (device_id);

-- One-time codes that join another device to an account, kept only as hashes.
CREATE TABLE link_codes (
    code_hash bytea PRIMARY KEY,
    account_id bigint NOT NULL REFERENCES accounts (id),
    expires_ms bigint NOT NULL,
    used boolean NOT NULL DEFAULT false
);
CREATE INDEX link_codes_by_account ON link_codes (account_id);

-- Failed redeems, which limit guessing per device and per address.
CREATE TABLE link_code_failures (
    device_id bigint NOT NULL,
    address text NOT NULL,
    at_ms bigint NOT NULL
);
CREATE INDEX link_code_failures_by_device ON link_code_failures (device_id, at_ms);
CREATE INDEX link_code_failures_by_address ON link_code_failures (address, at_ms);

CREATE TABLE achievements (
    account_id bigint NOT NULL REFERENCES accounts (id),
    achievement_id text NOT NULL,
    unlocked boolean NOT NULL,
    unlocked_ms bigint NOT NULL,
    steps integer NOT NULL CHECK (steps >= 0),
    PRIMARY KEY (account_id, achievement_id)
);

-- A player's reports that no later report beats: a falling staircase, one row for a score that
-- only grows. Any time span's best is the best row reported inside it.
CREATE TABLE scores (
    leaderboard_id text NOT NULL,
    account_id bigint NOT NULL REFERENCES accounts (id),
    score bigint NOT NULL CHECK (score >= 0),
    reported_ms bigint NOT NULL
);
CREATE INDEX scores_by_player ON scores (leaderboard_id, account_id, reported_ms);
CREATE INDEX scores_by_time ON scores (leaderboard_id, reported_ms);

-- The current version of each saved game and the one kept beside it (the version it replaced, or
-- the loser of a conflict).
CREATE TABLE saved_games (
    account_id bigint NOT NULL REFERENCES accounts (id),
    name text NOT NULL,
    role text NOT NULL CHECK (role IN ('current', 'previous')),
    version bigint NOT NULL,
    base_version bigint NOT NULL,
    data bytea NOT NULL,
    cover bytea NOT NULL,
    description text NOT NULL,
    played_ms bigint NOT NULL,
    modified_ms bigint NOT NULL,
    PRIMARY KEY (account_id, name, role)
);
