#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""brevikon --export-csv as a spreadsheet reads it: Python's own CSV reader takes the output, and
every cell is compared with the History.ini it came from, which this test reads by itself."""

import csv
import datetime
import io
import os
import random
import subprocess
import sys
import tempfile

BOOKS = 6


def snapshot_lines(read, total, ratings, date):
    return [str(p) for p in read] + [str(p) for p in total] + ratings + [date]


def history():
    """Snapshots that cover what a cell can hold: dates in the Russian, ISO and no form, ratings
    with separators, quotes, Cyrillic letters and a line feed of their own (a line of the file
    ends only at CR LF); then many plain ones."""
    snapshots = [
        snapshot_lines([73, 0, 0, 65, 21, 0], [261, 654, 984, 403, 523, 1],
                       ['9', '8', '*', '9', '8', '*'], '19.04.2003 0:03:56'),
        snapshot_lines([98, -5, 12, 65, 40, 32767], [261, 654, 984, 403, 523, -32768],
                       ['9,5', '"8"', 'отл', '', 'a "b", c', 'a line\nfeed'], '20.04.2003 21:15:02'),
        snapshot_lines([99, 0, 12, 65, 40, 0], [261, 654, 984, 403, 523, 1],
                       ['9', '8', '7', '9', '8', '*'], '2003-04-21 7:00:00'),
        snapshot_lines([100, 0, 12, 65, 40, 0], [261, 654, 984, 403, 523, 1],
                       ['9', '8', '7', '9', '8', '*'], 'вчера вечером'),
        snapshot_lines([101, 0, 12, 65, 40, 0], [261, 654, 984, 403, 523, 1],
                       ['9', '8', '7', '9', '8', '*'], '22.04.2003'),
    ]
    rng = random.Random(22)
    moment = datetime.datetime(2004, 1, 1)
    for _ in range(2000):
        moment += datetime.timedelta(seconds=rng.randrange(1, 200000))
        snapshots.append(snapshot_lines([rng.randrange(0, 500) for _ in range(BOOKS)],
                                        [rng.randrange(500, 1000) for _ in range(BOOKS)],
                                        [str(rng.randrange(0, 11)) for _ in range(BOOKS)],
                                        f'{moment.day:02}.{moment.month:02}.{moment.year} '
                                        f'{moment.hour}:{moment.minute:02}:{moment.second:02}'))
    return snapshots


def iso_moment(date):
    for form in ('%d.%m.%Y %H:%M:%S', '%d.%m.%Y', '%Y-%m-%d %H:%M:%S'):
        try:
            return datetime.datetime.strptime(date, form).isoformat()
        except ValueError:
            pass
    return ''


def main():
    program = os.path.abspath(sys.argv[1])
    failures = []

    def check(what, holds):
        print(('ok    ' if holds else 'FAIL  ') + what)
        if not holds:
            failures.append(what)

    snapshots = history()
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, 'History.ini')
        with open(path, 'wb') as file:
            file.write(''.join(line + '\r\n' for s in snapshots for line in s).encode('cp1251'))
        environment = {k: v for k, v in os.environ.items()
                       if k not in ('DISPLAY', 'WAYLAND_DISPLAY', 'QT_QPA_PLATFORM', 'LANGUAGE')}
        environment['LC_ALL'] = 'C.UTF-8'
        done = subprocess.run([program, '--export-csv'], cwd=folder, env=environment, capture_output=True, timeout=60)
        check('it exits 0 without a display', done.returncode == 0)
        check('it says nothing on the error output', done.stderr == b'')
        output = done.stdout
        # No cell holds a CR, so the rows' CR LFs are all there are: the rating's line feed stands
        # alone inside its quotes.
        check('every row ends with CR LF', output.endswith(b'\r\n') and output.count(b'\r\n') == 1 + len(snapshots))
        check('a line feed of a rating stands in its quoted cell', b',"a line\nfeed"\r\n' in output)
        text = output.decode('utf-8')
        rows = list(csv.reader(io.StringIO(text, newline=''), strict=True))
        check('a header row and one row a snapshot', len(rows) == 1 + len(snapshots))
        check('the header has 20 cells', len(rows[0]) == 2 + 3 * BOOKS)
        check('the header names the books', [rows[0][2 + 3 * b] for b in range(BOOKS)]
              == [f'Книжка {b + 1}: прочитано страниц' for b in range(BOOKS)])
        wrong = []
        for number, (row, lines) in enumerate(zip(rows[1:], snapshots), start=1):
            expected = [iso_moment(lines[18]), lines[18]]
            for book in range(BOOKS):
                expected += [lines[book], lines[6 + book], lines[12 + book]]
            if row != expected:
                wrong.append(f'row {number}: {row} instead of {expected}')
        check('every cell is the history\'s', not wrong)
        for line in wrong[:5]:
            print('      ' + line)
        check('the unreadable date has an empty moment', rows[4][0] == '' and rows[4][1] == 'вчера вечером')
    print(f'csv export: {len(failures)} failed')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
