#!/usr/bin/env python3
"""Writes a seed corpus for a dialect's fuzz target: the SQL texts of the dialect's test
programs and their test headers (string literals that read as statements or their parts), one file each, the
first byte picking the parse entry as the fuzz target reads it.

    seeds.py <dialect folder> <output folder>
"""
import os
import re
import sys

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
SQLISH = re.compile(r'\b(select|from|where|and|or|not|like|between|in|is|case|cast|join)\b|[=<>(+*]', re.I)


def unescape(s):
    return (s.replace('\\r', '\r').replace('\\n', '\n').replace('\\t', '\t').replace('\\"', '"')
            .replace('\\\\', '\\'))


def main(folder, out):
    os.makedirs(out, exist_ok=True)
    texts = set()
    for name in sorted(os.listdir(folder)):
        # The test programs, and the headers of statement tables they share.
        if not (name.endswith('_test.cpp') or (name.endswith('.h') and 'Test' in name)):
            continue
        with open(os.path.join(folder, name), encoding='utf-8') as f:
            for m in LITERAL.finditer(f.read()):
                text = unescape(m.group(1))
                if 3 <= len(text) <= 2000 and SQLISH.search(text):
                    texts.add(text)
    n = 0
    for text in sorted(texts):
        entry = 0 if text.lower().lstrip('( ').startswith('select') else 1
        with open(os.path.join(out, 'seed%04d' % n), 'wb') as f:
            f.write(bytes([entry]) + text.encode('utf-8'))
        n += 1
    print('%s: %d seeds' % (os.path.basename(folder.rstrip('/')), n))


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        sys.exit(2)
    main(sys.argv[1], sys.argv[2])
