#!/usr/bin/env python3
"""Records many games on one platform and verifies every run they keep with this machine's program.

    scripts/verify_many.py --platform NAME --games N --record-cmd 'CMD ...' --verifier PROGRAM
                           [--jobs J] [--verify-jobs J] [--out DIR] [--first K] [--timeout S]

Each session is one start of the recording program on a data folder of its own, planned from its
number alone (the same numbers give the same sessions): a seed, one of the six ships (the folder
starts with a record that owns them all), the control mode, whether ads can revive, how many
seconds it plays, and who flies. An autopilot session lets the computer fly and adds pauses and
focus changes on top; a scripted one flies by a finger or the keys along a path drawn from the
session's own random numbers, pauses, loses and regains the focus, asks for the revive video and
leaves the game over. Sessions run until their time is up, so a long one plays several games.

Every run a session kept (its data folder's runs/) is checked with `PROGRAM verify`: this prints
one line per session and a summary, and exits 0 only when every run is accepted. The verdicts go
to DIR/verdicts.jsonl, each session's files stay in DIR/session-NNN/ (--keep-accepted keeps the
accepted ones too).

With --recorded, the sessions were played elsewhere (the browser's, scripts/web/play-many.mjs):
every run file in DIR/session-NNN/ is verified, and a session folder without one counts as
failed.

--record-cmd is the command that runs the platform's program, split as a shell would; the driver
appends the program's options to it. Every program run is bounded by --timeout seconds.
"""
import argparse
import concurrent.futures
import json
import os
import random
import shlex
import shutil
import subprocess
import sys
import time
from pathlib import Path

SHIPS = ["starter_ship", "twin_viper", "nova_seeker", "ember_hawk", "aurora_lancer", "titan_bastion"]
FIELD_W, FIELD_H = 540, 960
# The splash holds the main screen until about 2.1 s; the first clicks come after it.
MENU_FRAME = 150


def plan_session(number):
    """What session `number` plays: everything drawn from its own random numbers."""
    r = random.Random(number * 7919 + 17)
    autopilot = r.random() < 0.6
    seconds = r.choice([12, 20, 30, 45, 60, 90, 120, 180, 240, 300])
    return {
        "number": number,
        "seed": r.randrange(1, 2**31),
        "ship": r.randrange(len(SHIPS)),
        "control": r.choice(["touch", "touch", "joystick"]),
        "ads": "local" if r.random() < 0.8 else "off",
        "services": "local" if r.random() < 0.7 else "offline",
        "autopilot": autopilot,
        "seconds": seconds,
        # Drawing every frame as a player's screen does, or every few (faster; the game's state
        # must not depend on it).
        "draw_every": r.choice([1, 1, 3, 7]),
        "script_seed": r.randrange(2**32),
    }


class Script:
    """Scenario lines in frame order."""

    def __init__(self):
        self.lines = []

    def add(self, frame, text):
        self.lines.append((frame, len(self.lines), f"frame {frame} {text}"))

    def text(self):
        return "screen {} {}\n".format(FIELD_W, FIELD_H) + "".join(
            line + "\n" for _, _, line in sorted(self.lines))


def menu_clicks(script, plan, play):
    """The sign-in prompt's answer, the ship chosen with the selector's arrows and (without the
    autopilot, which presses it itself) PLAY."""
    r = random.Random(plan["script_seed"] ^ 0x5EED)
    if plan["services"] == "local" and not plan["autopilot"]:
        answer = "prompt_sign_in_button" if r.random() < 0.6 else "prompt_not_now_button"
        for frame in (MENU_FRAME - 40, MENU_FRAME - 10, MENU_FRAME + 10):
            script.add(frame, f"click {answer}")
    frame = MENU_FRAME + 20
    steps = plan["ship"]
    arrow = "next_button"
    if steps > 3:  # the shorter way round
        steps = len(SHIPS) - steps
        arrow = "previous_button"
    for _ in range(steps):
        script.add(frame, f"click {arrow}")
        frame += 6
    if play:
        script.add(frame + 20, "click play_button")
    return frame + 40


def pauses_and_focus(script, r, start, end):
    """Pauses (the pause button, the P key, Escape) and focus changes between frames start and end,
    each followed by CONTINUE."""
    frame = start + r.randrange(120, 900)
    while frame < end - 300:
        kind = r.choice(["button", "key", "escape", "focus", "focus"])
        if kind == "button":
            script.add(frame, "click pause_button")
        elif kind == "key":
            script.add(frame, "key down P")
            script.add(frame + 3, "key up P")
        elif kind == "escape":
            script.add(frame, "key down Escape")
            script.add(frame + 2, "key up Escape")
        else:
            script.add(frame, "focus lost")
            script.add(frame + r.randrange(10, 200), "focus gained")
            frame += 200
        frame += r.randrange(30, 240)
        script.add(frame, "click continue_button")
        frame += r.randrange(300, 1800)


def flight(script, plan, r, start, end):
    """A finger (touch mode) or the keys and a gamepad's stick (joystick mode) flying the ship."""
    frame = start
    finger_down = False
    x, y = FIELD_W / 2, FIELD_H * 0.8
    while frame < end:
        length = r.randrange(20, 150)
        if plan["control"] == "touch":
            tx, ty = r.uniform(30, FIELD_W - 30), r.uniform(FIELD_H * 0.35, FIELD_H - 60)
            if not finger_down:
                script.add(frame, f"touch 0 began {x:.0f} {y:.0f}")
                finger_down = True
            steps = max(1, length // 4)
            for i in range(1, steps + 1):
                px, py = x + (tx - x) * i / steps, y + (ty - y) * i / steps
                script.add(frame + i * 4, f"touch 0 moved {px:.1f} {py:.1f}")
            x, y = tx, ty
            frame += steps * 4 + 1
            if r.random() < 0.25:
                script.add(frame, "touch 0 ended {:.1f} {:.1f}".format(x, y))
                finger_down = False
                frame += r.randrange(5, 60)
        else:
            if r.random() < 0.5:
                key = r.choice(["Left", "Right", "Up", "Down", "A", "D", "W", "S"])
                script.add(frame, f"key down {key}")
                if r.random() < 0.6:
                    script.add(frame, "key down Space")
                    script.add(frame + length, "key up Space")
                script.add(frame + length, f"key up {key}")
            else:
                hx, vy = r.uniform(-1, 1), r.uniform(-1, 1)
                script.add(frame, f"axis Horizontal {hx:.3f}")
                script.add(frame, f"axis Vertical {vy:.3f}")
                script.add(frame, "axis Jump 1")
                script.add(frame + length, "axis Horizontal 0")
                script.add(frame + length, "axis Vertical 0")
                script.add(frame + length, "axis Jump 0")
            frame += length + r.randrange(1, 30)
    if finger_down:
        script.add(frame, f"touch 0 ended {x:.1f} {y:.1f}")


def game_over_answers(script, plan, r, start, end):
    """Asks for the revive video now and then (a click that finds no game over is only a warning),
    and leaves a game over in the last part of the session."""
    frame = start + 240
    leave_from = start + (end - start) * 2 // 3
    while frame < end:
        if frame >= leave_from:
            script.add(frame, "click leave_button")
        elif plan["ads"] == "local":
            script.add(frame, "click watch_ad_button")
        frame += r.randrange(120, 420)


def scenario_for(plan):
    frames = plan["seconds"] * 60
    script = Script()
    r = random.Random(plan["script_seed"])
    if plan["autopilot"]:
        menu_clicks(script, plan, play=False)
        pauses_and_focus(script, r, MENU_FRAME + 300, frames)
    else:
        start = menu_clicks(script, plan, play=True)
        flight(script, plan, r, start + 30, frames - 10)
        pauses_and_focus(script, r, start + 60, frames)
        game_over_answers(script, plan, r, start, frames)
    return script.text()


def record_of_every_ship(assets):
    """A progress record that owns every ship, with coins to spare."""
    ships = []
    for ship_id in SHIPS:
        entry = json.loads((assets / "ships" / f"{ship_id}.json").read_text())
        ships.append({k: entry[k] for k in ("Id", "Name", "Damage", "Health", "Shield")} | {"Level": 1})
    return {"Score": 0, "TotalWaves": 0, "Coins": 20000, "TotalCoins": 20000, "EnemiesKilled": 0,
            "ShipCount": len(ships), "PlayingTime": "00:00:00", "LoadedDate": "0001-01-01T00:00:00",
            "Ships": ships, "Dirty": False}


def run_bounded(cmd, timeout, log):
    """Runs cmd with its output to `log`; its exit status, or None when it ran past `timeout`."""
    with open(log, "ab") as out:
        proc = subprocess.Popen(cmd, stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        try:
            return proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, 9)
            proc.wait()
            return None


def play_session(plan, args, verifier):
    """Records one session on the platform; the run files it kept."""
    folder = Path(args.out) / f"session-{plan['number']:03d}"
    shutil.rmtree(folder, ignore_errors=True)
    data = folder / "data"
    data.mkdir(parents=True)
    log = folder / "program.log"
    # The data folder starts with every ship owned and the session's control mode; the verifier's
    # program writes it (the store's file is the same on every platform).
    record = folder / "record.json"
    record.write_text(json.dumps(record_of_every_ship(Path(args.assets))))
    settings = folder / "settings.json"
    settings.write_text(json.dumps({"MusicVolume": 0.5, "FxVolume": 0.5,
                                    "ControlMode": 0 if plan["control"] == "joystick" else 1}))
    for what, path in (("progress", record), ("settings", settings)):
        if run_bounded([verifier, "--data-dir", str(data), what, "import", str(path)], 60, log) != 0:
            return None, f"{what} import failed (see {log})"
    scenario = folder / "input.scenario"
    scenario.write_text(scenario_for(plan))
    cmd = shlex.split(args.record_cmd) + [
        "--headless", "--quiet", "--seed", str(plan["seed"]), "--seconds", str(plan["seconds"]),
        "--data-dir", str(data.resolve()), "--scenario", str(scenario.resolve()),
        "--services", plan["services"], "--ads", plan["ads"], "--draw-every", str(plan["draw_every"]),
        "--log", str((folder / "game.log").resolve())]
    if plan["autopilot"]:
        cmd.append("--autopilot")
    started = time.monotonic()
    status = run_bounded(cmd, args.timeout, log)
    elapsed = time.monotonic() - started
    if status is None:
        return None, f"the recording ran past {args.timeout} s"
    if status != 0:
        return None, f"the recording exited with {status} (see {log})"
    runs = sorted((data / "runs").glob("run-*.zrun"), key=lambda p: int(p.stem.split("-")[1]))
    plan["record_seconds"] = round(elapsed, 1)
    return runs, ""


def verify(run, verifier, timeout):
    """The verdict of `verifier verify run`, as a dict."""
    try:
        proc = subprocess.run([verifier, "verify", str(run)], capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return {"verdict": "timeout", "reason": f"verify ran past {timeout} s"}
    lines = [line for line in proc.stdout.splitlines() if line.startswith("{")]
    try:
        verdict = json.loads(lines[-1])
    except (IndexError, json.JSONDecodeError):
        return {"verdict": "broken", "reason": f"exit {proc.returncode}: {proc.stderr.strip()[:200]}"}
    if (verdict.get("verdict") == "accepted") != (proc.returncode == 0):
        verdict["verdict"] = "broken"
        verdict["reason"] = f"verify's exit status {proc.returncode} disagrees with its verdict"
    return verdict


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--platform", required=True)
    p.add_argument("--games", type=int, default=100, help="sessions to record (each keeps one run or more)")
    p.add_argument("--first", type=int, default=1, help="the first session's number")
    p.add_argument("--record-cmd", default="")
    p.add_argument("--recorded", action="store_true", help="verify the runs already in DIR/session-NNN/")
    p.add_argument("--verifier", required=True)
    p.add_argument("--assets", default="assets")
    p.add_argument("--jobs", type=int, default=4, help="sessions recorded at once")
    p.add_argument("--verify-jobs", type=int, default=2)
    p.add_argument("--max-seconds", type=int, default=0, help="the longest a session may play (0: as planned)")
    p.add_argument("--timeout", type=float, default=1800, help="seconds a recording may take at most")
    p.add_argument("--out", required=True)
    p.add_argument("--keep-accepted", action="store_true")
    args = p.parse_args()
    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    verifier = str(Path(args.verifier).resolve())
    plans = [plan_session(n) for n in range(args.first, args.first + args.games)]
    if args.max_seconds > 0:
        for plan in plans:
            plan["seconds"] = min(plan["seconds"], args.max_seconds)
    verdicts_file = open(out / "verdicts.jsonl", "w")
    totals = {"sessions": 0, "failed sessions": 0, "runs": 0, "accepted": 0, "game frames": 0,
              "verify seconds": 0.0, "over": 0}
    problems = []
    started = time.monotonic()

    def check_session(plan):
        if args.recorded:
            folder = out / f"session-{plan['number']:03d}"
            runs = sorted(folder.glob("*.zrun")) if folder.is_dir() else []
            why = "" if folder.is_dir() else "the session was not played"
            if not runs:
                return plan, None, why or "no run was kept"
        else:
            runs, why = play_session(plan, args, verifier)
        if runs is None:
            return plan, None, why
        results = []
        with concurrent.futures.ThreadPoolExecutor(max(1, args.verify_jobs)) as pool:
            for run, verdict in zip(runs, pool.map(lambda f: verify(f, verifier, 300), runs)):
                results.append((run, verdict))
        return plan, results, ""

    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        for plan, results, why in pool.map(check_session, plans):
            totals["sessions"] += 1
            who = "autopilot" if plan["autopilot"] else f"scripted {plan['control']}"
            head = (f"{args.platform} session {plan['number']:3d}: seed {plan['seed']:>10} {SHIPS[plan['ship']]:<13} "
                    f"{who:<17} {plan['seconds']:>3} s, ads {plan['ads']:<5}")
            if args.recorded:
                head = f"{args.platform} session {plan['number']:3d}:"
            if results is None:
                totals["failed sessions"] += 1
                problems.append(f"session {plan['number']}: {why}")
                print(f"{head}  FAILED: {why}", flush=True)
                continue
            if not results:
                totals["failed sessions"] += 1
                problems.append(f"session {plan['number']}: no run was kept")
                print(f"{head}  FAILED: no run was kept", flush=True)
                continue
            marks = []
            all_ok = True
            for run, verdict in results:
                totals["runs"] += 1
                ok = verdict.get("verdict") == "accepted"
                all_ok &= ok
                claimed = verdict.get("claimed", {})
                totals["game frames"] += claimed.get("frames", 0)
                totals["verify seconds"] += verdict.get("seconds", 0.0)
                record = {"platform": args.platform, "session": plan["number"], "run": run.name, "plan": plan}
                record.update(verdict)
                verdicts_file.write(json.dumps(record) + "\n")
                if ok:
                    totals["accepted"] += 1
                    marks.append(f"{claimed.get('frames', 0) / 60:.0f}s/{claimed.get('score', 0)}")
                else:
                    marks.append(f"{verdict.get('verdict', '?').upper()}")
                    problems.append(f"session {plan['number']} {run.name}: {verdict.get('verdict')}: "
                                    f"{verdict.get('reason', '')} (bad frame {verdict.get('bad_frame', '-')})")
            ship_played = results[0][1].get("ship", "?")
            note = "" if args.recorded or ship_played == SHIPS[plan["ship"]] else f" (played {ship_played})"
            print(f"{head}  {len(results)} run(s): {' '.join(marks)}{note}", flush=True)
            if all_ok and not args.keep_accepted and not args.recorded:
                shutil.rmtree(out / f"session-{plan['number']:03d}", ignore_errors=True)
    verdicts_file.close()
    wall = time.monotonic() - started
    game_seconds = totals["game frames"] / 60
    speed = game_seconds / totals["verify seconds"] if totals["verify seconds"] else 0
    print(f"{args.platform}: {totals['accepted']} of {totals['runs']} runs accepted, from {totals['sessions']} "
          f"sessions ({totals['failed sessions']} failed to record); {game_seconds / 60:.1f} minutes of games "
          f"verified in {totals['verify seconds']:.1f} s ({speed:.0f}x real time); {wall:.0f} s in all")
    for line in problems:
        print(f"  {line}")
    ok = not problems and totals["runs"] > 0
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
