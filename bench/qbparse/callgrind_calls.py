#!/usr/bin/env python3
"""Instructions per call of the parsers' entry points in a callgrind output file of bench_qbparse.

Sums, over every call site, the calls and the inclusive instructions of each entry point
(our parse context's ParseSelectStatement, libpg_query's pg_query_parse) and prints the
instructions per call and their ratio."""
import re
import sys

ENTRIES = {"ours": "TzqBaseSQLContext::ParseSelectStatement", "pg_query": "pg_query_parse"}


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
    for key in ENTRIES:
        per = cost[key] / calls[key] if calls[key] else 0
        print(f"{key:9} {calls[key]:8d} calls {cost[key]:14d} instructions {per:12.0f} per call")
    if calls["ours"] and calls["pg_query"]:
        print(f"ratio     {(cost['ours'] / calls['ours']) / (cost['pg_query'] / calls['pg_query']):.2f}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: callgrind_calls.py callgrind.out")
    main(sys.argv[1])
