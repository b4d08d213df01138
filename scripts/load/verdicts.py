#!/usr/bin/env python3
"""Checks a services deployment against the simulated players' log of acknowledged writes.

    verdicts.py DIR ACK_LOG [ACK_LOG...]

DIR is a deployment of scripts/services-cluster.sh. The log lines are those of services_players
--log: "score PLAYER SCORE", "save PLAYER VERSION SHA256", "unlock PLAYER ACHIEVEMENT". Checks, against
the database that takes writes now (the primary, or the standby once promoted):
  - every acknowledged score is held: the player's best reported run (kept with its report, whatever
    its verifier's verdict) is at least it;
  - every acknowledged saved-game version is there and whole (current or kept beside it, with its
    bytes' hash), and no player's current version is below one acknowledged;
  - every acknowledged unlock is unlocked;
  - the ranks the server answers for its top 100 (from its rank index) equal those computed from
    PostgreSQL, once the index has caught up (waits up to 20 s); a board with no accepted run has
    no rows on either side.
Prints one line per verdict and exits 0 only when all hold.
"""
import json
import os
import ssl
import subprocess
import sys
import time
import urllib.request

BOARD = "CgkIv5m2zoRtEAIQEQ"


def env(dir):
    values = {}
    for line in open(os.path.join(dir, "cluster.env")):
        key, _, value = line.strip().partition("=")
        values[key] = value
    return values


def writable_port(dir, e):
    for port in (e["PG_PRIMARY_PORT"], e["PG_STANDBY_PORT"]):
        try:
            if psql(dir, port, "SELECT pg_is_in_recovery()") == [["f"]]:
                return port
        except subprocess.CalledProcessError:
            pass
    raise SystemExit("verdicts: no database takes writes")


def psql(dir, port, sql):
    password = open(os.path.join(dir, "secrets", "pg-password")).read().strip()
    out = subprocess.run(["psql", "-h", "127.0.0.1", "-p", str(port), "-U", "zeltaorvo", "-d", "zeltaorvo", "-X",
                          "-At", "-F", "\t", "-v", "ON_ERROR_STOP=1", "-c", sql],
                         env=dict(os.environ, PGPASSWORD=password), check=True, capture_output=True, text=True)
    return [line.split("\t") for line in out.stdout.splitlines() if line]


def main(dir, logs):
    e = env(dir)
    port = writable_port(dir, e)
    scores, saves, unlocks = {}, {}, set()
    for path in logs:
        for line in open(path):
            f = line.split()
            if len(f) == 3 and f[0] == "score":
                scores[f[1]] = max(scores.get(f[1], 0), int(f[2]))
            elif len(f) == 4 and f[0] == "save":
                saves.setdefault(f[1], []).append((int(f[2]), f[3]))
            elif len(f) == 3 and f[0] == "unlock":
                unlocks.add((f[1], f[2]))
    failures = []

    best = {p: int(s) for p, s in psql(dir, port,
        f"SELECT a.player_id, max(r.score) FROM runs r JOIN accounts a ON a.id = r.account_id "
        f"WHERE r.leaderboard_id = '{BOARD}' GROUP BY a.player_id")}
    lost = [p for p, s in scores.items() if best.get(p, -1) < s]
    failures += [f"score of {p}: acknowledged {scores[p]}, held {best.get(p)}" for p in lost[:5]]
    print(f"scores: {len(scores)} players' acknowledged bests held: {'yes' if not lost else f'NO ({len(lost)} lost)'}")

    stored = {}
    for player, role, version, digest in psql(dir, port,
            "SELECT a.player_id, g.role, g.version, encode(sha256(g.data), 'hex') FROM saved_games g "
            "JOIN accounts a ON a.id = g.account_id WHERE g.name = 'ZELTAORVO_SAVE_FILE'"):
        stored.setdefault(player, {})[role] = (int(version), digest)
    bad = []
    for player, acked in saves.items():
        last_version, last_digest = max(acked)
        held = stored.get(player, {})
        current = held.get("current", (0, ""))
        kept = {held[r] for r in held}
        if current[0] < last_version:
            bad.append(f"{player}: current version {current[0]} is below the acknowledged {last_version}")
        elif current[0] == last_version and current[1] != last_digest:
            bad.append(f"{player}: version {last_version} is not the bytes acknowledged")
        elif current[0] == last_version + 1 and (last_version, last_digest) not in kept:
            bad.append(f"{player}: acknowledged version {last_version} is neither current nor kept beside it")
    failures += bad[:5]
    print(f"saved games: {len(saves)} players' acknowledged versions there, whole and not gone back: "
          f"{'yes' if not bad else f'NO ({len(bad)})'}")

    unlocked = {(p, a) for p, a in psql(dir, port,
        "SELECT a.player_id, x.achievement_id FROM achievements x JOIN accounts a ON a.id = x.account_id "
        "WHERE x.unlocked")}
    missing = unlocks - unlocked
    failures += [f"unlock {p} {a} missing" for p, a in list(missing)[:5]]
    print(f"unlocks: {len(unlocks)} acknowledged, all unlocked: {'yes' if not missing else f'NO ({len(missing)})'}")

    # Ranks: what the server answers equals PostgreSQL's count of better bests, plus one.
    context = ssl.create_default_context(cafile=os.path.join(dir, "tls", "ca.pem"))
    url = f"https://127.0.0.1:{e['NGINX_PORT']}"
    expected = {p: int(r) for p, r in psql(dir, port,
        f"WITH b AS (SELECT account_id, max(score) AS score FROM scores WHERE leaderboard_id = '{BOARD}' "
        f"GROUP BY account_id) SELECT a.player_id, (SELECT count(*) FROM b b2 WHERE b2.score > b.score) + 1 "
        f"FROM b JOIN accounts a ON a.id = b.account_id")}
    # The top rows' ranks, read publicly, must equal PostgreSQL's for the same players.
    deadline = time.time() + 20
    mismatch = None
    while True:
        request = urllib.request.Request(f"{url}/v1/leaderboards/{BOARD}?span=all&limit=100")
        try:
            rows = json.load(urllib.request.urlopen(request, context=context, timeout=5))["rows"]
            mismatch = [(r["playerId"], r["rank"], expected.get(r["playerId"])) for r in rows
                        if expected.get(r["playerId"]) != r["rank"]]
            if not rows and expected:
                mismatch = [("(no rows)", 0, 0)]
        except Exception as error:  # noqa: BLE001 - any failure to read is a failed verdict
            mismatch = [("(read failed)", str(error), None)]
        if not mismatch or time.time() > deadline:
            break
        time.sleep(1)
    failures += [f"rank of {p}: server {r}, PostgreSQL {x}" for p, r, x in (mismatch or [])[:5]]
    print(f"ranks: the top 100 equal PostgreSQL's: {'yes' if not mismatch else f'NO ({len(mismatch)})'}")

    for f in failures:
        print("  " + f)
    return 0 if not failures else 1


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
