-- Requests that carry an Idempotency-Key: the answer given the first time, so that a client that
-- lost the answer and sends the request again gets the same answer and nothing happens twice.
-- Kept for a day.
CREATE TABLE idempotent_requests (
    account_id bigint NOT NULL REFERENCES accounts (id),
    key text NOT NULL,
    route text NOT NULL,
    reply text NOT NULL,
    created_ms bigint NOT NULL,
    PRIMARY KEY (account_id, key)
);
CREATE INDEX idempotent_requests_by_time ON idempotent_requests (created_ms);

-- Every kept report gets a number in the order it was made, so that the rank index can tell how
-- far it has caught up with the reports.
ALTER TABLE scores ADD COLUMN seq bigserial;
CREATE INDEX scores_by_seq ON scores (seq);

-- The leaderboards that hold reports: what the rank index has to keep.
CREATE TABLE leaderboards (
    id text PRIMARY KEY
);
INSERT INTO leaderboards SELECT DISTINCT leaderboard_id FROM scores;
