#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The installed application: unpacks the .deb into a temporary root (dpkg -x), starts its
usr/bin/glowstack as a user of an earlier build would, on a private Xvfb with a private JACK server
on its dummy backend, and checks that

- the settings files the earlier build left in ~/.Glowstack Launchpad Mini MK3 are moved into the
  configuration folder ($XDG_CONFIG_HOME, set here to a folder of its own) and used: the remembered
  audio device is the JACK server, whose inputs the app opens;
- the window appears and the editor paints into it, and the window has the class that the desktop
  entry names (so that a desktop shows the running app with the entry's name and icon);
- the app ends with status 0 when its window is asked to close (WM_DELETE_WINDOW), after writing
  its shutdown lines.

  installed.py --deb PATH [--artifacts DIR]
"""

import argparse
import fcntl
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time


import harness as e2e

OLD_PORT = "DAW Port Of An Earlier Build"


class Failure(Exception):
    pass


def check(condition, reason):
    if not condition:
        raise Failure(reason)


def write_earlier_settings(home):
    """The two settings files where builds before the move to the configuration folder kept them."""
    e2e.write_jack_audio_setup(home)
    e2e.write_mcu_port(home, OLD_PORT)
    legacy = os.path.join(home, "." + e2e.SETTINGS_NAME)
    os.rename(os.path.join(home, e2e.SETTINGS_DIR), legacy)
    return legacy


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def window_class(display, window):
    """WM_CLASS as xprop prints it: the instance and class names, quoted."""
    result = subprocess.run(["xprop", "-id", str(window), "WM_CLASS"], env=dict(os.environ, DISPLAY=display.name),
                            capture_output=True, text=True)
    return re.findall(r'"([^"]*)"', result.stdout)


def colours(display, window, path):
    """Takes a screenshot of the window and counts its colours."""
    env = dict(os.environ, DISPLAY=display.name)
    subprocess.run(["import", "-window", str(window), path], env=env, capture_output=True)
    result = subprocess.run(["identify", "-format", "%k", path], capture_output=True, text=True)
    return int(result.stdout) if result.returncode == 0 and result.stdout.isdigit() else 0


def desktop_entry(root):
    """The keys of the installed desktop entry's [Desktop Entry] group."""
    folder = os.path.join(root, "usr", "share", "applications")
    entries = [name for name in os.listdir(folder) if name.endswith(".desktop")]
    check(len(entries) == 1, "the package should hold one desktop entry; it holds %s" % entries)
    with open(os.path.join(folder, entries[0])) as f:
        return dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)


def run(deb, artifacts, work):
    root = os.path.join(work, "root")
    subprocess.run(["dpkg", "-x", deb, root], check=True)
    app = os.path.join(root, "usr", "bin", "glowstack")
    check(os.access(app, os.X_OK), "the package holds no executable usr/bin/glowstack")
    check(desktop_entry(root).get("Exec") == "glowstack", "the desktop entry should start glowstack from the PATH")

    home = os.path.join(work, "home")
    config_home = os.path.join(work, "config home")
    os.makedirs(home)
    legacy = write_earlier_settings(home)
    folder = os.path.join(config_home, e2e.SETTINGS_NAME)
    log_path = os.path.join(folder, e2e.SETTINGS_NAME + ".log")

    display = e2e.Display()
    jack = None
    process = None
    output_path = os.path.join(artifacts, "installed.out")
    try:
        jack = e2e.Jack(os.path.join(artifacts, "installed-jackd.log"))
        e2e.wait_for("no other Glowstack to run on this machine", e2e.app_lock_free, 120)
        env = dict(jack.env, HOME=home, DISPLAY=display.name, XDG_CONFIG_HOME=config_home)
        with open(output_path, "w") as output:
            started = time.monotonic()
            process = subprocess.Popen([app], env=env, stdout=output, stderr=subprocess.STDOUT, cwd=work)

            def describe():
                return "its log ends with:\n   " + "\n   ".join(read(log_path).splitlines()[-8:])

            def window_shown():
                if process.poll() is not None:
                    raise Failure("the app ended with status %s before its window appeared; see %s"
                                  % (process.returncode, output_path))
                return display.visible_windows("^%s$" % re.escape(e2e.WINDOW_TITLE))

            window = e2e.wait_for("the main window", window_shown, 20, describe)[0]
            print("installed: window %d after %.1f s" % (window, time.monotonic() - started), flush=True)
            wm_class = window_class(display, window)
            entry_class = desktop_entry(root).get("StartupWMClass")
            check(entry_class in wm_class, "the window's class is %s; the desktop entry names %r" % (wm_class, entry_class))
            e2e.wait_for("the app's JACK inputs, opened from the moved audio settings",
                         lambda: {"Glowstack:in_1", "Glowstack:in_2"} <= set(jack.ports()), 10, describe)
            screenshot = os.path.join(artifacts, "installed.png")
            e2e.wait_for("the editor painted in the window (a screenshot of more than a few colours)",
                         lambda: colours(display, window, screenshot) > 16, 10, describe)

            display.close_window(window)
            try:
                status = process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                raise Failure("the app did not end within 15 s of its window being closed; " + describe())
            check(status == 0, "the app ended with status %s after its window was closed; see %s" % (status, output_path))
    finally:
        if process and process.poll() is None:
            process.kill()
            process.wait()
        if jack:
            jack.stop()
        display.stop()

    entries = [line[14:] for line in read(log_path).splitlines() if line.strip()]
    moved = "NOTE: settings of an earlier version moved %s %s %s" % (legacy, e2e.ARROW, folder)
    check(entries.count(moved) == 1, "the log should say once that the settings were moved (%r); it holds:\n   %s"
          % (moved, "\n   ".join(entries)))
    check(entries and entries[-1] == "=== Shutdown ===", "the log should end with its shutdown line; it ends with %r"
          % (entries[-1:] or ""))
    check(not os.path.exists(legacy), "the earlier build's settings folder is still there: " + legacy)
    check('val="%s"' % OLD_PORT in read(os.path.join(folder, e2e.SETTINGS_NAME + ".mcu")),
          "the moved .mcu file lost the DAW port of the earlier build")
    check("JACK" in read(os.path.join(folder, e2e.SETTINGS_NAME + ".settings")),
          "the .settings file written at exit no longer names the JACK device of the earlier build")


def main():
    parser = argparse.ArgumentParser(description="Checks the installed application from its .deb")
    parser.add_argument("--deb", required=True, help="the package")
    parser.add_argument("--artifacts", help="folder for the screenshot and the app's output")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="glowstack-installed-")
    artifacts = os.path.abspath(args.artifacts or work)
    os.makedirs(artifacts, exist_ok=True)
    try:
        # The application runs once per machine: take turns with the end-to-end suites.
        with open(e2e.SUITE_LOCK, "a") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            run(os.path.abspath(args.deb), artifacts, work)
    except (Failure, e2e.CaseFailure) as failure:
        print("installed: FAIL: " + str(failure), flush=True)
        return 1
    finally:
        if artifacts != work:
            shutil.rmtree(work, ignore_errors=True)
    print("installed: PASS: the installed app moved the earlier settings, showed its window and quit cleanly")
    return 0


if __name__ == "__main__":
    sys.exit(main())
