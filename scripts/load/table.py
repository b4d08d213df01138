#!/usr/bin/env python3
"""Prints the figures services-load.sh gathered as one table, and the goals beside them."""
import sys


def main(path):
    rows, goals = [], []
    wrk, sim, other = {}, {}, {}
    for line in open(path):
        f = line.split()
        if not f:
            continue
        kind = f[0]
        if kind == "SIM" and len(f) >= 7:
            sim[f[1]] = f
            rows.append((f[1], "players", float(f[3]), f[4], f[5], f[6], f[7] if len(f) > 7 else ""))
        elif kind == "WRK" and len(f) >= 6:
            wrk[f[1]] = f
            statuses = f[6] if len(f) > 6 else ""
            rows.append((f[1], "wrk", float(f[2]), f[3], f[4], f[5], statuses + " " + " ".join(f[7:])))
        elif kind in ("PGBENCH", "REBUILD", "REDIS", "REDISP99", "QUEUE"):
            other[(kind, f[1])] = f[2:]
    print()
    print(f"{'operation':<22} {'driver':<8} {'per s':>10} {'p50 ms':>8} {'p99 ms':>8} {'p99.9 ms':>9}  answers")
    for op, driver, rate, p50, p99, p999, statuses in rows:
        print(f"{op:<22} {driver:<8} {rate:>10.1f} {float(p50):>8.2f} {float(p99):>8.2f} {float(p999):>9.2f}  {statuses}")
    if ("PGBENCH", "save_commit") in other:
        print(f"{'save_commit':<22} {'pgbench':<8} {float(other[('PGBENCH', 'save_commit')][0]):>10.1f}")
    if ("REDIS", "board_read/1M") in other:
        r = other[("REDIS", "board_read/1M")]
        p99 = other.get(("REDISP99", "board_read/1M"), ["nan"])[0]
        print(f"{'board_read/1M':<22} {'redis':<8} {float(r[0]):>10.1f} {float(r[1]):>8.2f} {float(p99):>8.2f}")
    if ("QUEUE", "verdicts") in other:
        n, p50, p99, most = other[("QUEUE", "verdicts")]
        print(f"verification queue: {n} runs, report to verdict p50 {p50} ms, p99 {p99} ms, at most {most} ms")
    if ("REBUILD", "board_index") in other:
        print(f"rank index rebuilt from PostgreSQL in {other[('REBUILD', 'board_index')][0]} s")

    def clean(f):
        statuses = f[6] if len(f) > 6 else ""
        socket = int(f[7].split("=")[1]) if len(f) > 7 and f[7].startswith("socket_errors=") else 0
        return socket == 0 and all(s.split("=")[0].startswith("2") for s in statuses.split(",") if s)

    print("\ngoal                                         measured                         verdict")
    def verdict(name, text, ok):
        print(f"{name:<44} {text:<32} {'met' if ok else 'NOT met'}")
    if "save_commit/3nodes" in wrk and ("PGBENCH", "save_commit") in other:
        served, direct = float(wrk["save_commit/3nodes"][2]), float(other[("PGBENCH", "save_commit")][0])
        verdict("commits >= 1/2 of pgbench's", f"{served:.0f}/s vs {direct:.0f}/s = {served / direct:.2f}", served >= direct / 2)
    posts = [f for k, f in wrk.items() if k.startswith("score_post/") and clean(f)]
    if posts:
        fastest = max(posts, key=lambda f: float(f[2]))
        print(f"{'score posts: the highest rate without errors':<44} {float(fastest[2]):.0f}/s, p99 {float(fastest[4]):.1f} ms ({fastest[1]})")
        within = [f for f in posts if float(f[4]) <= 25]
        best = max(within, key=lambda f: float(f[2])) if within else None
        verdict("score posts with rank: p99 <= 25 ms", f"{float(best[2]):.0f}/s, p99 {float(best[4]):.1f} ms ({best[1]})" if best else "no rate", best is not None)
    else:
        verdict("score posts with rank: p99 <= 25 ms", "no run without errors", False)
    if "board_read/3nodes" in wrk and "board_read/1node" in wrk:
        three, one = float(wrk["board_read/3nodes"][2]), float(wrk["board_read/1node"][2])
        verdict("board reads: 3 nodes >= 2.5x 1 node", f"{three:.0f}/s vs {one:.0f}/s = {three / one:.2f}x", three >= 2.5 * one)
    if "board_read/1M" in wrk:
        p99 = float(wrk["board_read/1M"][4])
        redis = float(other.get(("REDISP99", "board_read/1M"), ["nan"])[0])
        verdict("1M board: around-me p99 <= 5 ms", f"{p99:.2f} ms", p99 <= 5)
        verdict("1M board: <= 3x the index's own p99", f"{p99:.2f} vs {redis:.2f} ms = {p99 / redis:.1f}x", p99 <= 3 * redis)


if __name__ == "__main__":
    main(sys.argv[1])
