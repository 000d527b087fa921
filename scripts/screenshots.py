#!/usr/bin/env python3
"""Takes the README's screenshots (run by scripts/screenshots.sh).

Alice and bob sign in, each in a Wine session of their own on a 1280x1024
Xvfb screen (testing/calls/lmcalls.py), and go through the first steps of
the two-client scenario: a few chat lines, a call, the video-mail send
window and the tuning wizard's mirror step. Each picture is alice's screen
cut to the rectangle the agent reports for the window.

  screenshots.py --build BUILD_DIR --out DIR
"""

import argparse
import os
import signal
import subprocess
import sys
import time

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "testing", "calls"))
import lmcalls  # noqa: E402

SCREEN = (1280, 1024)

# Where the windows that remember their place open, so that none covers
# another while it is taken (the call window and the wizard open at 0,0; the
# tray stand-in sits in the top left corner).
LAYOUT = {
    "ContactList": {"PlacementX": 24, "PlacementY": 64, "PlacementCX": 250, "PlacementCY": 460},
    "Message": {"PlacementX": 300, "PlacementY": 64, "PlacementCX": 440, "PlacementCY": 340},
    "VideoMsgSend": {"PlacementX": 300, "PlacementY": 64},
    "Mirror": {"PlacementX": 1090, "PlacementY": 24},
    "Statistics": {"PlacementX": 1090, "PlacementY": 300},
}

from lmcalls import WM_COMMAND, WM_SYSCOMMAND, SC_CLOSE, ID_SEND_VIDEO_MAIL  # noqa: E402
VIDEO_CONTROL = 1208  # the call window's and the send window's picture
WIZARD_TITLE = "Tarvo Audio and Video Tuning Wizard"
WIZARD_MIRROR = 1004
PSM_SETCURSEL, PSM_PRESSBUTTON, PSBTN_CANCEL = 0x465, 0x471, 2  # WM_USER + 101, + 113
WIZARD_MIRROR_STEP = 6  # step 7, counted from 0


class Screen:
    """The Xvfb screen of a client's session."""

    def __init__(self, client):
        self.display = client.display()

    def _crop(self, box):
        left, top, right, bottom = box
        return "%dx%d+%d+%d" % (right - left, bottom - top, left, top)

    def grab(self, box):
        """The pixels of the box: bytes of RGB triples."""
        ppm = subprocess.run(["import", "-display", self.display, "-window", "root", "-crop", self._crop(box),
                              "+repage", "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
        # P6, width, height, maximum, one blank, then the pixels.
        fields, at = [], 0
        while len(fields) < 4:
            while ppm[at:at + 1].isspace():
                at += 1
            end = at
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[at:end])
            at = end
        return ppm[at + 1:]

    def save(self, box, path):
        subprocess.run(["import", "-display", self.display, "-window", "root", "-crop", self._crop(box), "+repage",
                        "-strip", "png:" + path], check=True)


def window_box(client, window):
    """The window's screen rectangle, inside the screen."""
    value = client.agent.ask("rect", "0x%x" % window)
    if not value:
        raise lmcalls.HarnessError("no rectangle of window 0x%x" % window)
    left, top, right, bottom = (int(v) for v in value.split())
    return max(left, 0), max(top, 0), min(right, SCREEN[0]), min(bottom, SCREEN[1])


def settled(screen, box, timeout=10):
    """Waits until the box shows the same pixels twice in a row (a blinking
    caret may never let it: then the deadline ends the wait)."""
    deadline = time.monotonic() + timeout
    last = screen.grab(box)
    while time.monotonic() < deadline:
        time.sleep(0.3)
        now = screen.grab(box)
        if now == last:
            return
        last = now


def moving_picture(screen, box, what, timeout=60):
    """Waits until the box shows moving video: not black, and a part of it
    changes within half a second."""
    def moving():
        first = screen.grab(box)
        time.sleep(0.5)
        second = screen.grab(box)
        pixels = len(second) // 3
        if not pixels or sum(second) / len(second) < 12:
            return False
        changed = sum(1 for i in range(0, len(second), 3)
                      if max(abs(first[i + k] - second[i + k]) for k in range(3)) > 8)
        return changed > pixels // 50
    lmcalls.wait_until(moving, timeout, what, step=0.2)


def picture_box(client, parent):
    """The box of the video renderer's window inside a picture control, or of
    the control itself."""
    renderer = client.agent.child(parent, 0)
    return window_box(client, renderer or parent)


class Shots:
    def __init__(self, client, out):
        self.client = client
        self.screen = Screen(client)
        self.out = out

    def take(self, window, name, still=True, shown=True):
        box = window_box(self.client, window)
        if still:
            settled(self.screen, box)
        path = os.path.join(self.out, name + ".png")
        self.screen.save(box, path)
        if shown:
            print("screenshots: " + path)
        return path


def conversation_shows(client, window, text):
    output = client.agent.child(window, lmcalls.CHAT_OUTPUT)
    lmcalls.wait_until(lambda: text in (client.agent.text(output) or ""), 30,
                       "\"%s\" in %s's message window" % (text, client.name))


def scenario(build, out, server):
    # Bob first: alice's logon reply then already shows him online.
    bob = lmcalls.bob(build, server.port, extra=LAYOUT)
    alice = lmcalls.alice(build, server.port, extra=LAYOUT)
    clients = [bob, alice]
    try:
        bob.start()
        bob.main_window()
        alice.start()
        main = alice.signed_in()
        shots = Shots(alice, out)
        shots.take(main, "main-window")

        # A few lines of chat.
        to_bob = alice.open_message_window(bob)
        lmcalls.write_message(alice, to_bob, "Hi Bob! Are you free for a quick call?")
        conversation_shows(bob, bob.window("alice (Online)"), "free for a quick call")
        to_alice = bob.open_message_window(alice)
        lmcalls.write_message(bob, to_alice, "Hi Alice, sure :-) give me a minute.")
        conversation_shows(alice, to_bob, "give me a minute")
        lmcalls.write_message(alice, to_bob, "Great, calling you now (y)")
        conversation_shows(alice, to_bob, "calling you now")
        shots.take(to_bob, "message-window")

        # The call: bob's picture in the call window, alice's own in the mirror.
        lmcalls.place_call(alice, bob)
        lmcalls.media_grows(alice)
        frame = lmcalls.call_window(alice)
        mirror = alice.window("Mirror")
        moving_picture(shots.screen, picture_box(alice, alice.agent.child(frame, VIDEO_CONTROL)),
                       "bob's moving picture in alice's call window")
        moving_picture(shots.screen, picture_box(alice, mirror), "alice's moving picture in her mirror")
        call = shots.take(frame, "call-window", still=False)
        own = shots.take(mirror, "call-mirror", still=False, shown=False)
        # One picture: the call window with the mirror beside it.
        subprocess.run(["convert", call, "(", "-size", "12x1", "xc:none", ")", own, "-background", "none",
                        "-gravity", "north", "+append", "-strip", call], check=True)
        os.remove(own)
        lmcalls.hang_up(alice)
        bob.box("Session Closed")
        for c in clients:
            lmcalls.close_call_window(c)
        lmcalls.wait_until(lambda: not alice.shown("Conference"), 30, "alice's call window to close")

        # The video-mail send window to bob (the online section's caption,
        # the welcome account, then bob), with its mirror.
        alice.select_contact_row(2)
        alice.agent.post(alice.main_window(), WM_COMMAND, ID_SEND_VIDEO_MAIL, 0)
        send = alice.window("Send Video Message")
        moving_picture(shots.screen, picture_box(alice, alice.agent.child(send, VIDEO_CONTROL)),
                       "the send window's mirror")
        shots.take(send, "video-mail-send", still=False)
        alice.agent.post(send, WM_SYSCOMMAND, SC_CLOSE, 0)
        lmcalls.wait_until(lambda: not alice.shown("Send Video Message"), 30, "the send window to close")

        # The tuning wizard's mirror step.
        wizard_process = alice.start_program(os.path.join(build, "bin", "TarvoTuning.exe"))
        wizard = lmcalls.wait_until(lambda: alice.agent.find("#32770", WIZARD_TITLE), 60, "the tuning wizard")
        alice.agent.post(wizard, PSM_SETCURSEL, WIZARD_MIRROR_STEP, 0)
        mirror_frame = lmcalls.wait_until(lambda: alice.agent.child(wizard, WIZARD_MIRROR), 30, "the wizard's step 7")
        moving_picture(shots.screen, window_box(alice, mirror_frame), "the wizard's mirror")
        shots.take(wizard, "tuning-wizard-mirror", still=False)
        alice.agent.post(wizard, PSM_PRESSBUTTON, PSBTN_CANCEL, 0)
        try:
            wizard_process.wait(30)
        except subprocess.TimeoutExpired:
            wizard_process.kill()
            wizard_process.wait()
            raise lmcalls.HarnessError("the wizard did not end on Cancel") from None

        for c in clients:
            c.exit()
    finally:
        for c in clients:
            c.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="the win64 build folder")
    parser.add_argument("--out", required=True, help="the folder of the pictures")
    args = parser.parse_args()
    # A termination still stops the clients and the server.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    build = os.path.realpath(args.build)
    os.makedirs(args.out, exist_ok=True)
    ports = lmcalls.hold_call_ports()  # noqa: F841 (held until exit)
    server = lmcalls.TestServer(os.path.join(build, "host", "bin", "lm_test_server"))
    try:
        scenario(build, os.path.realpath(args.out), server)
    except lmcalls.HarnessError as e:
        print("screenshots: " + str(e), file=sys.stderr)
        return 1
    finally:
        server.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
