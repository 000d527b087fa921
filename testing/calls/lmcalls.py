"""Two clients on one host, for the call tests and the call measurement.

Each client runs in a Wine session of its own (testing/wine/wine-session)
from a hard-linked copy of the build's install folder, with its profile
seeded before it starts, next to an agent (testing/agent) through which the
host reaches its windows. The test server runs on the host.
"""

import fcntl
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
WINE_SESSION = os.path.join(ROOT, "testing", "wine", "wine-session")
USERS = os.path.join(ROOT, "testing", "server", "users.txt")

PROFILE_KEY = r"HKEY_CURRENT_USER\Software\Tarvo Labs\Tarvo Video Network Client"

# Window messages and commands that the tests send through the agents.
WM_COMMAND = 0x0111
WM_SYSCOMMAND = 0x0112
SC_CLOSE = 0xF060
VK_SPACE = 0x20
VK_HOME = 0x24
VK_DOWN = 0x28
LB_GETCURSEL = 0x0188
WM_MASTER_OPEN_WINDOW = 0x503
WM_MASTER_INVITE = 0x515
CHILD_MESSAGE = 3
ID_APP_EXIT = 0xE141
ID_SEND_VIDEO_MAIL = 32932
CALL_AUDIO_VIDEO = 1

MASTER_CLASS = "Lumaro Master Window Class"
INVITATIONS_TITLE = "Invite"
INVITATION_LIST = 0xE900  # the invitations window's list, its first pane
CONTACT_LIST = 1197  # the main window's

# The chat panes of the call window and of a message window.
CHAT_OUTPUT = 1155
CHAT_INPUT = 1156
MESSAGE_SEND = 1158

# Controls of the call window.
CALL_CAPTION = 1292
CALL_BUTTON = 1195
CALL_SEND = 1196
# Fields of the statistics window.
STAT_IN_VIDEO_BYTES = 1219
STAT_IN_AUDIO_BYTES = 1223
STAT_IN_VIDEO_FPS = 1176


class HarnessError(Exception):
    pass


CALL_PORTS_LOCK = os.path.join(tempfile.gettempdir(), "lumaro-call-ports.lock")


def hold_call_ports():
    """Waits for the host-wide lock of the fixed call ports and holds it until
    the process ends: ctest's resource lock covers one ctest run only, not
    two build trees tested at once."""
    handle = open(CALL_PORTS_LOCK, "a")
    fcntl.flock(handle, fcntl.LOCK_EX)
    return handle


def wait_until(condition, timeout, what, step=0.1):
    """Polls the condition until it holds; its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise HarnessError("timed out waiting for " + what)
        time.sleep(step)


def run_folder(build, prefix):
    """A new folder for a run under the build's wine/runs."""
    runs = os.path.join(build, "wine", "runs")
    os.makedirs(runs, exist_ok=True)
    return tempfile.mkdtemp(prefix=prefix, dir=runs)


def _dword(value):
    return "dword:%08x" % (value & 0xFFFFFFFF)


def _string(value):
    return '"' + value.replace("\\", "\\\\").replace('"', '\\"') + '"'


class TestServer:
    """The host's test server on a port the system chooses, with its control
    commands on standard input."""

    def __init__(self, program, users=USERS):
        self.process = subprocess.Popen([program, "--users", users, "--port", "0"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, bufsize=1)
        match = re.match(r"port (\d+)", self.process.stdout.readline())
        if not match:
            self.stop()
            raise HarnessError("the test server did not start")
        self.port = int(match.group(1))

    def command(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().strip()

    def log(self):
        """The lines of the server's log of messages."""
        first = self.command("log")
        count = int(first[3:]) if first.startswith("ok ") else 0
        return [self.process.stdout.readline().rstrip("\n") for _ in range(count)]

    def stop(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write("quit\n")
                self.process.stdin.flush()
                self.process.wait(5)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()


class Agent:
    """The agent of a session, spoken to line by line."""

    def __init__(self, session, program):
        # Window texts are the programs' own bytes, not always UTF-8 (a
        # dialog's icon holder answers with its resource number): a byte that
        # does not decode must not end the reader.
        self.process = subprocess.Popen([WINE_SESSION, "exec", session, "--", program], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                        errors="replace", bufsize=1)
        self._lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        if self._line(60) != "ready":
            raise HarnessError("the agent did not start")

    def _read(self):
        for line in self.process.stdout:
            self._lines.put(line.rstrip("\n"))
        self._lines.put(None)

    def _line(self, timeout=30):
        try:
            line = self._lines.get(timeout=timeout)
        except queue.Empty:
            raise HarnessError("the agent did not answer")
        if line is None:
            raise HarnessError("the agent ended")
        return line

    def ask(self, *words):
        """The reply's value, or None for an error."""
        line = " ".join(_word(w) for w in words)
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        reply = self._line()
        if reply.startswith("error"):
            return None
        value = reply[3:] if reply.startswith("ok ") else ""
        return _unquote(value) if value.startswith('"') else value

    def listing(self, *words):
        """The lines of a reply "ok N" followed by N lines; none for an error."""
        count = self.ask(*words)
        return [self._line() for _ in range(int(count))] if count else []

    def windows(self):
        """The session's top-level windows, one line each (for diagnostics)."""
        return self.listing("windows")

    def handle(self, *words):
        value = self.ask(*words)
        return int(value, 16) if value else None

    def find(self, cls, title):
        return self.handle("find", cls, title)

    def child(self, window, control):
        return self.handle("child", "0x%x" % window, control)

    def text(self, window):
        return self.ask("text", "0x%x" % window)

    def send(self, window, message, wparam=0, lparam=0):
        value = self.ask("send", "0x%x" % window, message, wparam, lparam)
        return int(value) if value is not None else None

    def post(self, window, message, wparam=0, lparam=0):
        return self.ask("post", "0x%x" % window, message, wparam, lparam) is not None

    def quit(self):
        if self.process.poll() is None:
            try:
                self.ask("quit")
                self.process.wait(10)
            except (HarnessError, OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()


def start_session(build, session):
    """Starts a Wine session of the build; a session that fails to start is
    stopped again (its display and wineserver must not outlive the test)."""
    try:
        subprocess.run([WINE_SESSION, "start", "--wine-dir", os.path.join(build, "wine"), session], check=True,
                       stdin=subprocess.DEVNULL)
    except subprocess.CalledProcessError as error:
        subprocess.run([WINE_SESSION, "stop", session, "--keep"], stdin=subprocess.DEVNULL)
        raise HarnessError("the Wine session %s did not start: %s" % (session, error)) from None


def _word(word):
    text = str(word)
    if text and not any(c in text for c in ' \t"\\\n'):
        return text
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t") + '"'


def _unquote(text):
    out, i = [], 1
    while i < len(text) and text[i] != '"':
        if text[i] == "\\" and i + 1 < len(text):
            i += 1
            out.append({"n": "\n", "t": "\t", "r": "\r"}.get(text[i], text[i]))
        else:
            out.append(text[i])
        i += 1
    return "".join(out)


class Relay:
    """The relay stand-in (LmRelay.exe, ports 1973 and 1974) in a Wine session
    of its own."""

    def __init__(self, build):
        self.folder = run_folder(build, "lmcall-relay.")
        self.session = os.path.join(self.folder, "session")
        start_session(build, self.session)
        # It forwards until its standard input has a line or ends, then
        # tells how many datagrams it forwarded.
        self.process = subprocess.Popen([WINE_SESSION, "exec", self.session, "--",
                                         os.path.join(build, "bin", "LmRelay.exe")],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True)
        self._lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        # Ready once it says where it listens.
        deadline = time.monotonic() + 60
        line = ""
        while line is not None and not line.startswith("LmRelay: senders"):
            try:
                line = self._lines.get(timeout=max(0.1, deadline - time.monotonic()))
            except queue.Empty:
                line = None
        if line is None:
            self.stop()
            raise HarnessError("the relay did not start")

    def _read(self):
        for line in self.process.stdout:
            self._lines.put(line.strip())
        self._lines.put(None)

    def stop(self):
        """Ends the relay; the number of datagrams it forwarded, or None."""
        forwarded = None
        if self.process.poll() is None:
            try:
                self.process.stdin.close()
                self.process.wait(10)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()
        while True:
            try:
                line = self._lines.get(timeout=5)
            except queue.Empty:
                break
            if line is None:
                break
            match = re.match(r"LmRelay: (\d+) datagrams forwarded", line)
            if match:
                forwarded = int(match.group(1))
        subprocess.run([WINE_SESSION, "stop", self.session], stdin=subprocess.DEVNULL)
        shutil.rmtree(self.folder, ignore_errors=True)
        return forwarded


class Client:
    """One user's client program in a Wine session of its own."""

    def __init__(self, build, name, user_id, email, password, server_port, settings=None, win_ini=None):
        self.build = build
        self.name = name
        self.user_id = user_id
        self.folder = run_folder(build, "lmcall-%s." % name)
        self.session = os.path.join(self.folder, "session")
        self.install = os.path.join(self.folder, "install")
        self.process = None
        self.agent = None
        self._log = None
        bin_dir = os.path.join(build, "bin")
        os.makedirs(self.install)
        # The program and its libraries; the filters stay registered where
        # the build put them.
        for entry in os.listdir(bin_dir):
            if entry == "Lumaro.exe" or entry.endswith(".dll"):
                os.link(os.path.join(bin_dir, entry), os.path.join(self.install, entry))
        start_session(build, self.session)
        try:
            self._seed(server_port, email, password, settings, win_ini)
        except (OSError, subprocess.CalledProcessError) as error:
            self.stop(keep=True)
            raise HarnessError("%s's profile could not be seeded: %s" % (name, error)) from None

    def _seed(self, server_port, email, password, settings, win_ini):
        values = {
            "Connect3": {"Server": "127.0.0.1", "Port": server_port, "Eml": email, "Pwd": password,
                         "AutoLogon": 1},
            "Answers": {"Hide": 1},
            "Devices": {"Video": "Lumaro Test Camera", "Audio": "Lumaro Test Microphone",
                        "AudioOut": "Lumaro Test Speakers"},
        }
        for section, entries in (settings or {}).items():
            values.setdefault(section, {}).update(entries)
        self._seed_profile(values)
        if win_ini:
            self._seed_win_ini(win_ini)

    def _seed_profile(self, values):
        lines = ["REGEDIT4", ""]
        for section, entries in values.items():
            lines.append("[%s\\%s]" % (PROFILE_KEY, section))
            for key, value in entries.items():
                lines.append('"%s"=%s' % (key, _dword(value) if isinstance(value, int) else _string(value)))
            lines.append("")
        path = os.path.join(self.folder, "profile.reg")
        with open(path, "w", newline="\r\n") as f:
            f.write("\n".join(lines))
        self.wine("regedit", "/S", "Z:" + path.replace("/", "\\"), attempts=2)

    def _seed_win_ini(self, sections):
        prefix = os.path.join(self.session, "prefix")
        path = os.path.join(prefix, "drive_c", "windows", "win.ini")
        with open(path, "a", newline="\r\n") as f:
            for section, entries in sections.items():
                f.write("\n[%s]\n" % section)
                for key, value in entries.items():
                    f.write("%s=%s\n" % (key, value))

    def wine(self, *command, attempts=1):
        """Runs a Windows program of the session to its end; a failure names
        Wine's last words. `attempts` > 1 runs a repeatable command again."""
        # Wine's output goes to a file: the session's services, started by the
        # first program, inherit it and would hold a pipe open.
        path = os.path.join(self.folder, "wine.log")
        for _ in range(attempts):
            with open(path, "w") as output:
                code = subprocess.run([WINE_SESSION, "exec", self.session, "--"] + list(command),
                                      stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT).returncode
            if code == 0:
                return
            with open(path, errors="replace") as output:
                tail = " | ".join(output.read().strip().splitlines()[-5:])
            print("%s: %s exited with %d: %s" % (self.name, command[0], code, tail), file=sys.stderr)
        raise subprocess.CalledProcessError(code, command)

    def start(self):
        self.agent = Agent(self.session, os.path.join(self.build, "bin", "LmAgent.exe"))
        self._log = open(os.path.join(self.folder, "client.log"), "w")
        self.process = subprocess.Popen([WINE_SESSION, "exec", self.session, "--",
                                         os.path.join(self.install, "Lumaro.exe")],
                                        stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT)

    def start_program(self, *command):
        """Starts another Windows program of the session; its process."""
        return subprocess.Popen([WINE_SESSION, "exec", self.session, "--"] + list(command),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    # Windows of the client.

    def main_window(self, timeout=60):
        """The main window once the user is signed in (its title names the user)."""
        try:
            return wait_until(lambda: self.agent.find("*", "%s - Tarvo Lumaro" % self.name), timeout,
                              "%s's main window" % self.name)
        except HarnessError as error:
            raise HarnessError("%s; %s" % (error, self.describe())) from None

    def describe(self):
        """What the session shows: the program's state, its log's size and the
        visible top-level windows."""
        if not self.process:
            state = "not started"
        else:
            code = self.process.poll()
            state = "running" if code is None else "exited with %s" % code
        log = os.path.join(self.install, "Lumaro.log")
        size = os.path.getsize(log) if os.path.exists(log) else None
        try:
            shown = [w for w in self.agent.windows() if w.split()[2:3] == ["1"]]
        except HarnessError:
            shown = ["(the agent does not answer)"]
        return "%s's client %s, log %s; visible windows: %s" % (
            self.name, state, "missing" if size is None else "%d bytes" % size, "; ".join(shown) or "none")

    def signed_in(self):
        """The main window once the status bar says the user is online."""
        main = self.main_window()
        wait_until(lambda: self.status_text() == "Connected (Online)", 60, self.name + "'s status")
        return main

    def display(self):
        """The X display of the session, as ":N"."""
        with open(os.path.join(self.session, "display")) as f:
            return ":" + f.read().split()[0]

    def master(self):
        return wait_until(lambda: self.agent.find(MASTER_CLASS, "*"), 30, "%s's master window" % self.name)

    def window(self, title, timeout=30):
        return wait_until(lambda: self.agent.find("*", title), timeout, "%s's %s window" % (self.name, title))

    def visible(self, window):
        return self.agent.ask("visible", "0x%x" % window) == "1"

    def shown(self, title):
        """A visible top-level window whose title starts with the text, or None."""
        window = self.agent.find("*", title)
        return window if window and self.visible(window) else None

    def control(self, window, control_id):
        """A child window of the window, which must have it."""
        handle = self.agent.child(window, control_id)
        if not handle:
            raise HarnessError("check failed: %s's window 0x%x has control %d" % (self.name, window, control_id))
        return handle

    def select_contact_row(self, row, timeout=10):
        """Selects a row of the main window's contact list by keys."""
        contacts = self.control(self.main_window(), CONTACT_LIST)
        self.agent.ask("key", "0x%x" % contacts, VK_HOME)
        for _ in range(row):
            self.agent.ask("key", "0x%x" % contacts, VK_DOWN)
        wait_until(lambda: self.agent.send(contacts, LB_GETCURSEL) == row, timeout, "%s's contact row" % self.name)

    def open_message_window(self, peer):
        """Opens the message window to the peer; the window."""
        window = self.agent.send(self.master(), WM_MASTER_OPEN_WINDOW, CHILD_MESSAGE, peer.user_id)
        if not window:
            raise HarnessError("%s's message window to %s did not open" % (self.name, peer.name))
        return window

    def status_text(self):
        main = self.main_window()
        bar = self.agent.child(main, 0xE801)  # the frame's status bar
        return self.agent.text(bar) if bar else None

    def field(self, title, control):
        """The text of a control of a top-level window."""
        window = self.agent.find("*", title)
        control_window = self.agent.child(window, control) if window else None
        return self.agent.text(control_window) if control_window else None

    def box(self, caption, timeout=30):
        """The text of a message box with that caption, which is then closed."""
        text = wait_until(lambda: self.agent.ask("box", caption), timeout, "%s's \"%s\" box" % (self.name, caption))
        self.agent.ask("close-box", caption)
        return text

    def history(self, peer_id):
        path = os.path.join(self.install, "Data", str(self.user_id), "%d.hst" % peer_id)
        try:
            with open(path, "rb") as f:
                return f.read()
        except OSError:
            return b""

    def exit(self, timeout=60):
        """Asks the program to exit; its exit code."""
        main = self.agent.find("*", "%s - Tarvo Lumaro" % self.name) or self.agent.find("*", "Tarvo Lumaro")
        if main:
            self.agent.post(main, WM_COMMAND, ID_APP_EXIT, 0)
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError("%s's client did not exit" % self.name)

    def stop(self, keep=False):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.agent:
            self.agent.quit()
        subprocess.run([WINE_SESSION, "stop", self.session, "--keep"], stdin=subprocess.DEVNULL)
        if self._log:
            self._log.close()
        if not keep:
            shutil.rmtree(self.folder, ignore_errors=True)


def _settings(firewall, relay, extra):
    settings = {"Firewall": dict(firewall)}
    if relay:
        settings["Firewall"].update({"UseReplicatedIP1": 1, "ReplicatedIP": "127.0.0.1"})
    for section, entries in (extra or {}).items():
        settings.setdefault(section, {}).update(entries)
    return settings


def alice(build, server_port, relay=False, extra=None):
    """Alice (12) announces the server connection's local address and 1972 and
    receives on 1976 and 1977."""
    return Client(build, "alice", 12, "alice@example.test", "alice-pw", server_port,
                  _settings({"AccessMethod": 0}, relay, extra))


def bob(build, server_port, relay=False, extra=None):
    """Bob (57) maps his ports: he announces 127.0.0.1 and 1972 and receives on
    2976 and 2977, where his network source listens."""
    firewall = {"AccessMethod": 2, "ExternalIP": 0x0100007F, "CCPort": 1972, "VideoInPort": 2976, "AudioInPort": 2977}
    return Client(build, "bob", 57, "bob@example.test", "bob-pw", server_port, _settings(firewall, relay, extra),
                  win_ini={"LmTestNetSource": {"VideoPort": 2976, "AudioPort": 2977}})


# Calls between two clients.

def invite(caller, callee, call_type=CALL_AUDIO_VIDEO):
    """The caller's master window invites the callee (as the Call commands do)."""
    caller.agent.post(caller.master(), WM_MASTER_INVITE, callee.user_id, call_type)


def accept(callee, timeout=60, caller=None):
    """The callee accepts the offer in its invitations window: Space on the
    list presses the focused Accept. A Space that comes before the offer's
    row has its focused button does nothing: with the caller known, Space is
    pressed again every 3 s until the callee's call window shows the call."""
    frame = wait_until(lambda: callee.shown(INVITATIONS_TITLE), timeout, "%s's invitations window" % callee.name)
    offers = callee.agent.child(frame, INVITATION_LIST)
    callee.agent.ask("key", "0x%x" % offers, VK_SPACE)
    if caller is None:
        return
    pressed = [time.monotonic()]

    def in_call():
        if call_caption(callee) == "Conference session with " + caller.name:
            return True
        if time.monotonic() - pressed[0] > 3 and callee.shown(INVITATIONS_TITLE):
            pressed[0] = time.monotonic()
            callee.agent.ask("key", "0x%x" % offers, VK_SPACE)
        return False
    wait_until(in_call, timeout, "%s's call with %s" % (callee.name, caller.name))


def call_caption(client):
    return client.field("Conference", CALL_CAPTION)


def wait_in_call(client, peer, timeout=60):
    wait_until(lambda: call_caption(client) == "Conference session with " + peer.name, timeout,
               "%s's call with %s" % (client.name, peer.name))


def place_call(caller, callee, call_type=CALL_AUDIO_VIDEO):
    """A call from the caller, accepted by the callee, until both call windows
    show the session."""
    invite(caller, callee, call_type)
    accept(callee, caller=caller)
    wait_in_call(caller, callee)
    wait_in_call(callee, caller)


def kilobytes(text):
    """The number of a statistics field "%.1f Kb"."""
    return float(text.split()[0]) if text else 0.0


def received_kilobytes(client, field):
    return kilobytes(client.field("Statistics", field))


def media_grows(client, timeout=60):
    """The received video and audio byte counts grow."""
    first = {f: received_kilobytes(client, f) for f in (STAT_IN_VIDEO_BYTES, STAT_IN_AUDIO_BYTES)}
    wait_until(lambda: all(received_kilobytes(client, f) > first[f] + 1 for f in first), timeout,
               "%s's received media to grow" % client.name)


def call_window(client):
    return client.window("Conference")


def type_line(client, window, send_button, text):
    """Types a line into the window's chat input and presses its Send button."""
    client.agent.ask("char", "0x%x" % client.control(window, CHAT_INPUT), text)
    client.agent.ask("click", "0x%x" % client.control(window, send_button))


def say(client, text):
    """A line in the call window's chat."""
    type_line(client, call_window(client), CALL_SEND, text)


def write_message(client, window, text):
    """A line in a message window."""
    type_line(client, window, MESSAGE_SEND, text)


def chat_text(client, window=None):
    """The text of the chat output of the window (the call window's by default)."""
    output = client.agent.child(window or call_window(client), CHAT_OUTPUT)
    return client.agent.text(output) if output else ""


def hang_up(client):
    """The call window's Hang up button."""
    frame = call_window(client)
    client.agent.ask("click", "0x%x" % client.agent.child(frame, CALL_BUTTON))


def close_call_window(client):
    """The call window's close box."""
    client.agent.post(call_window(client), WM_SYSCOMMAND, SC_CLOSE, 0)
