#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The history in a folder that a real Syncthing keeps in step between two computers: both write
History.ini while apart, Syncthing keeps one version and renames the other to a conflict copy, and
the next analysis on one computer merges the copy, after which both folders hold every snapshot
once, in date order, and no conflict copy.

Two Syncthing instances run on the loopback address, each with a home of its own in the test's
folder; discovery, relays, NAT traversal, crash and usage reporting are off, and only the first
one dials the second. The whole run is bounded: it ends, passed or failed, within DEADLINE_S.

usage: syncthing_conflict_test.py HISTORY_WRITER HISTORY_ANALYZER"""

import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request
import xml.etree.ElementTree as ElementTree

SKIP = 77
DEADLINE_S = 85
FOLDER_ID = 'history'
CONFLICT_MARK = '.sync-conflict-'
# The program's short-lived names, left out of the sync as the README says.
STIGNORE = '''History.ini.lock
History.ini.lock.rmlock*
History.ini.bak.new
Books.ini.lock
Books.ini.lock.rmlock*
History.ini.??????
Books.ini.??????
books.html.??????
'''


class Failed(Exception):
    pass


class Clock:
    def __init__(self):
        self.end = time.monotonic() + DEADLINE_S

    def left(self):
        return self.end - time.monotonic()

    def wait_for(self, what, condition, step=0.1):
        """Asks `condition` again and again until it gives something true, and gives that."""
        while True:
            value = condition()
            if value:
                return value
            if self.left() <= 0:
                raise Failed('gave up waiting for ' + what)
            time.sleep(step)


def free_port():
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


def lines(texts):
    return b''.join(text.encode('cp1251') + b'\r\n' for text in texts)


def snapshot(read, total, ratings, date):
    return lines([str(pages) for pages in read] + [str(pages) for pages in total] + ratings + [date])


BASE = (snapshot([73, 0, 0, 65, 21, 0], [261, 654, 984, 403, 523, 1], ['9', '8', '*', '9', '8', '*'],
                 '01.01.2027 9:00:00')
        + snapshot([98, 0, 12, 65, 40, 0], [261, 654, 984, 403, 523, 1], ['9', '8', '7', '9', '8', '*'],
                   '02.01.2027 21:15:02'))


def written_by_the_writer(date):
    """The snapshot that HISTORY_WRITER adds to a history of two: pages read 2 + book, of 1000."""
    return snapshot([2 + book for book in range(6)], [1000] * 6, ['*'] * 6, date)


class Instance:
    """One Syncthing, its home and its shared folder."""

    def __init__(self, root, name, environment):
        self.name = name
        self.home = os.path.join(root, name, 'home')
        self.folder = os.path.join(root, name, 'folder')
        self.gui_port = free_port()
        self.sync_port = free_port()
        self.api_key = 'brevikon-test-' + name
        self.environment = environment
        self.process = None
        self.log = None
        os.makedirs(os.path.join(self.folder, '.stfolder'))
        with open(os.path.join(self.folder, '.stignore'), 'w', encoding='utf-8') as ignores:
            ignores.write(STIGNORE)
        subprocess.run(['syncthing', 'generate', '--home=' + self.home, '--no-default-folder',
                        '--skip-port-probing'], env=environment, check=True, capture_output=True, timeout=30)
        self.device_id = subprocess.run(['syncthing', 'serve', '--home=' + self.home, '--device-id'],
                                        env=environment, check=True, capture_output=True, text=True,
                                        timeout=30).stdout.strip()

    def configure(self, peer, dials):
        """The instance's config: on the loopback address alone, nothing reported or discovered,
        the peer known and, when `dials`, called at its address."""
        path = os.path.join(self.home, 'config.xml')
        tree = ElementTree.parse(path)
        root = tree.getroot()
        gui = root.find('gui')
        gui.find('address').text = '127.0.0.1:%d' % self.gui_port
        gui.find('apikey').text = self.api_key
        options = root.find('options')
        for key, value in [('listenAddress', 'tcp://127.0.0.1:%d' % self.sync_port),
                           ('globalAnnounceEnabled', 'false'), ('localAnnounceEnabled', 'false'),
                           ('relaysEnabled', 'false'), ('natEnabled', 'false'), ('stunKeepaliveStartS', '0'),
                           ('urAccepted', '-1'), ('crashReportingEnabled', 'false'),
                           ('autoUpgradeIntervalH', '0'), ('startBrowser', 'false'),
                           ('reconnectionIntervalS', '1')]:
            options.find(key).text = value
        template = root.find('defaults').find('device')
        device = ElementTree.fromstring(ElementTree.tostring(template))
        device.set('id', peer.device_id)
        device.set('name', peer.name)
        device.find('address').text = 'tcp://127.0.0.1:%d' % peer.sync_port if dials else 'dynamic'
        root.insert(1, device)
        folder = ElementTree.fromstring(ElementTree.tostring(root.find('defaults').find('folder')))
        folder.set('id', FOLDER_ID)
        folder.set('label', FOLDER_ID)
        folder.set('path', self.folder)
        # The test scans when it has changed something, so that no watcher's delay decides.
        folder.set('fsWatcherEnabled', 'false')
        for old in folder.findall('device'):
            folder.remove(old)
        for member in (self, peer):
            ElementTree.SubElement(folder, 'device', {'id': member.device_id, 'introducedBy': ''})
        root.insert(1, folder)
        tree.write(path)

    def start(self):
        self.log = open(os.path.join(self.home, '..', 'syncthing.log'), 'wb')
        self.process = subprocess.Popen(['syncthing', 'serve', '--home=' + self.home, '--no-browser',
                                         '--no-restart', '--no-upgrade'],
                                        env=dict(self.environment, STMONITORED='1'),
                                        stdout=self.log, stderr=subprocess.STDOUT)

    def call(self, method, path, timeout=10):
        request = urllib.request.Request('http://127.0.0.1:%d%s' % (self.gui_port, path), method=method,
                                         headers={'X-API-Key': self.api_key})
        with urllib.request.urlopen(request, timeout=timeout) as answer:
            body = answer.read()
        return json.loads(body) if body else None

    def answers(self):
        if self.process.poll() is not None:
            raise Failed('%s ended with %d' % (self.name, self.process.returncode))
        try:
            return self.call('GET', '/rest/system/ping', timeout=2) == {'ping': 'pong'}
        except OSError:
            return False

    def connected(self, peer):
        connection = self.call('GET', '/rest/system/connections')['connections'].get(peer.device_id, {})
        return connection.get('connected', False)

    def scan(self, clock):
        self.call('POST', '/rest/db/scan?folder=' + FOLDER_ID, timeout=max(1, clock.left()))

    def in_step(self):
        status = self.call('GET', '/rest/db/status?folder=' + FOLDER_ID)
        return status['state'] == 'idle' and status['needTotalItems'] == 0

    def files(self):
        """Every file of the shared folder and its bytes, Syncthing's own marker and ignores aside."""
        found = {}
        for name in os.listdir(self.folder):
            path = os.path.join(self.folder, name)
            if name not in ('.stfolder', '.stignore') and os.path.isfile(path):
                with open(path, 'rb') as file:
                    found[name] = file.read()
        return found

    def conflict_copies(self):
        return sorted(name for name in self.files() if name.startswith('History') and CONFLICT_MARK in name
                      and name.endswith('.ini'))

    def stop(self):
        if self.process is None:
            return
        if self.process.poll() is None:
            try:
                self.call('POST', '/rest/system/shutdown', timeout=2)
                self.process.wait(timeout=5)
            except (OSError, subprocess.TimeoutExpired):
                pass
        if self.process.poll() is None:
            os.kill(self.process.pid, 9)
            self.process.wait()
        self.log.close()


def run(writer, analyzer, root, environment):
    clock = Clock()
    dialler = Instance(root, 'laptop', environment)
    listener = Instance(root, 'desktop', environment)
    dialler.configure(listener, dials=True)
    listener.configure(dialler, dials=False)
    with open(os.path.join(dialler.folder, 'History.ini'), 'wb') as history:
        history.write(BASE)
    instances = [listener, dialler]
    try:
        # The one that is dialled listens before the other dials, so that no refused call waits
        # for Syncthing's next round of dialling.
        for instance in instances:
            instance.start()
            clock.wait_for(instance.name + "'s REST answer", instance.answers)
        clock.wait_for('the history on both computers',
                       lambda: listener.files().get('History.ini') == BASE and listener.in_step())

        for instance, peer in [(listener, dialler), (dialler, listener)]:
            instance.call('POST', '/rest/system/pause?device=' + peer.device_id)
        for instance, peer in [(listener, dialler), (dialler, listener)]:
            clock.wait_for(instance.name + ' apart', lambda: not instance.connected(peer))

        # Apart, each computer adds a snapshot with the program's own write: the laptop first, so
        # that the desktop's file is the newer one that Syncthing keeps.
        added = {dialler: written_by_the_writer('04.01.2027 10:00:00'),
                 listener: written_by_the_writer('05.01.2027 10:00:00')}
        for instance, taken in [(dialler, '2027-01-04T10:00:00'), (listener, '2027-01-05T10:00:00')]:
            result = subprocess.run([writer, 'add', taken], cwd=instance.folder, env=environment,
                                    capture_output=True, text=True, timeout=max(1, clock.left()))
            if result.stdout.strip() != 'ok':
                raise Failed('%s: the write said %r' % (instance.name, result.stdout + result.stderr))
            if instance.files()['History.ini'] != BASE + added[instance]:
                raise Failed(instance.name + ': the write did not add its snapshot')
            instance.scan(clock)

        for instance, peer in [(listener, dialler), (dialler, listener)]:
            instance.call('POST', '/rest/system/resume?device=' + peer.device_id)
        copies = {}
        for instance in instances:
            copies[instance] = clock.wait_for(instance.name + "'s conflict copy of History.ini",
                                              instance.conflict_copies)
        if copies[dialler] != copies[listener]:
            raise Failed('the conflict copies differ: %r' % copies)
        print('conflict copy:', copies[dialler][0])
        for instance in instances:
            if instance.files()['History.ini'] != BASE + added[listener]:
                raise Failed(instance.name + ': Syncthing kept another History.ini than the newer one')

        analysis = subprocess.run([analyzer], cwd=dialler.folder,
                                  env=dict(environment, QT_QPA_PLATFORM='offscreen'), capture_output=True,
                                  timeout=max(1, clock.left()))
        told = analysis.stdout.decode('utf-8')
        print(told, end='')
        if analysis.returncode != 0 or 'новых записей из неё — 1' not in told or 'records 4' not in told:
            raise Failed('the analysis said %r (%s)' % (told, analysis.stderr.decode('utf-8', 'replace')))
        dialler.scan(clock)

        merged = BASE + added[dialler] + added[listener]

        def agreed():
            files = [instance.files() for instance in instances]
            return (files[0] == files[1] and files[0].get('History.ini') == merged
                    and not any(instance.conflict_copies() for instance in instances)
                    and all(instance.in_step() for instance in instances))

        clock.wait_for('both folders to agree', agreed)
        for instance in instances:
            history = instance.files()['History.ini']
            if history != merged:
                raise Failed(instance.name + ': History.ini is not every snapshot once in date order')
        print('both computers hold every snapshot once, in date order; %.1f s' % (DEADLINE_S - clock.left()))
    finally:
        for instance in instances:
            instance.stop()


def main():
    writer, analyzer = (os.path.abspath(path) for path in sys.argv[1:3])
    if shutil.which('syncthing') is None:
        print('SKIP: syncthing is not installed (scripts/test installs Debian\'s syncthing package)')
        return SKIP
    with tempfile.TemporaryDirectory(dir=os.getcwd(), prefix='syncthing-') as root:
        environment = {'PATH': os.environ.get('PATH', '/usr/bin:/bin'), 'HOME': root, 'LANG': 'C.UTF-8',
                       'LC_ALL': 'C.UTF-8', 'LANGUAGE': '', 'TZ': 'UTC', 'STNODEFAULTFOLDER': '1',
                       'STNOUPGRADE': '1'}
        try:
            run(writer, analyzer, root, environment)
        except Failed as failure:
            print('FAIL:', failure)
            for name in ('laptop', 'desktop'):
                log = os.path.join(root, name, 'syncthing.log')
                if os.path.exists(log):
                    with open(log, encoding='utf-8', errors='replace') as text:
                        print('--- %s log (end)\n%s' % (name, ''.join(text.readlines()[-15:])))
            return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
