#!/usr/bin/env python3
"""Instructions per call of the parsers in a callgrind output file of bench_qbparse.

Sums, over every call site, the calls and the inclusive instructions of each function and
prints the instructions per call and the ratios: of the timed work of each parser (QbParseOurs,
QbParsePg: a parse and the freeing of its result, as the wall times count them), and of the
parse entry points alone (our parse context's ParseSelectStatement, libpg_query's
pg_query_parse)."""
import re
import sys

ENTRIES = {
    "ours": "QbParseOurs",
    "pg_query": "QbParsePg",
    "ours parse": "TzqBaseSQLContext::ParseSelectStatement",
    "pg_query parse": "pg_query_parse",
}
PAIRS = [("ratio", "ours", "pg_query"), ("parse ratio", "ours parse", "pg_query parse")]


def main(path):
    names = {}  # compressed id -> name
    calls = {k: 0 for k in ENTRIES}
    cost = {k: 0 for k in ENTRIES}
    pending = None  # (entry key, call count) waiting for its cost line
    target = None
    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if pending is not None:
                key, n = pending
                fields = line.split()
                cost[key] += int(fields[-1]) if len(fields) > 1 else 0
                calls[key] += n
                pending = None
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
    per = {}
    for key in ENTRIES:
        per[key] = cost[key] / calls[key] if calls[key] else 0
        print(f"{key:15} {calls[key]:8d} calls {cost[key]:14d} instructions {per[key]:12.0f} per call")
    for name, a, b in PAIRS:
        if per[a] and per[b]:
            print(f"{name:15} {per[a] / per[b]:.2f}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: callgrind_calls.py callgrind.out")
    main(sys.argv[1])
