#!/usr/bin/env python3
"""Instructions per call of the parsers in a callgrind output file of bench_qbparse.

Sums, over every call site, the calls and the inclusive instructions of each function and
prints the instructions per call and the ratios: of the timed work of each parser (QbParseOurs,
QbParsePg: a parse and the freeing of its result, as the wall times count them), and of the
parse entry points alone (our parse context's ParseSelectStatement, libpg_query's
pg_query_parse). Instructions are the Ir event; a file made with --cache-sim=yes or
--branch-sim=yes also gets, per call and as ratios, the first-level instruction cache misses
(I1mr) and the mispredicted conditional and indirect branches (Bcm, Bim)."""
import re
import sys

ENTRIES = {
    "ours": "QbParseOurs",
    "pg_query": "QbParsePg",
    "ours parse": "TzqBaseSQLContext::ParseSelectStatement",
    "pg_query parse": "pg_query_parse",
}
PAIRS = [("ratio", "ours", "pg_query"), ("parse ratio", "ours parse", "pg_query parse")]
EXTRA_EVENTS = ["I1mr", "Bcm", "Bim"]


def main(path):
    names = {}  # compressed id -> name
    calls = {k: 0 for k in ENTRIES}
    events = ["Ir"]
    cost = {k: [0] * 8 for k in ENTRIES}
    pending = None  # (entry key, call count) waiting for its cost line
    target = None
    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if pending is not None:
                key, n = pending
                fields = line.split()[1:]  # the position, then the events in their declared order
                for i, v in enumerate(fields[: len(events)]):
                    cost[key][i] += int(v)
                calls[key] += n
                pending = None
                continue
            if line.startswith("events:"):
                events = line.split()[1:]
                for key in ENTRIES:
                    cost[key] = [0] * len(events)
                continue
            m = re.match(r"cfn=\((\d+)\)(?: (.*))?$", line)
            if m:
                if m.group(2):
                    names[m.group(1)] = m.group(2)
                target = names.get(m.group(1), "")
                continue
            m = re.match(r"fn=\((\d+)\)(?: (.*))?$", line)
            if m and m.group(2):
                names[m.group(1)] = m.group(2)
                continue
            if line.startswith("calls=") and target is not None:
                for key, entry in ENTRIES.items():
                    if target == entry or target.startswith(entry + "("):
                        pending = (key, int(line[6:].split()[0]))
                target = None
    ir = events.index("Ir")
    extra = [(e, events.index(e)) for e in EXTRA_EVENTS if e in events]
    per = {}
    for key in ENTRIES:
        per[key] = [c / calls[key] if calls[key] else 0 for c in cost[key]]
        line = f"{key:15} {calls[key]:8d} calls {cost[key][ir]:14d} instructions {per[key][ir]:12.0f} per call"
        for e, i in extra:
            line += f"  {e} {per[key][i]:8.1f}"
        print(line)
    for name, a, b in PAIRS:
        if per[a][ir] and per[b][ir]:
            line = f"{name:15} {per[a][ir] / per[b][ir]:.2f}"
            for e, i in extra:
                if per[b][i]:
                    line += f"  {e} {per[a][i] / per[b][i]:.2f}"
            print(line)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: callgrind_calls.py callgrind.out")
    main(sys.argv[1])
