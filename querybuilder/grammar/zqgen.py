#!/usr/bin/env python3
"""Generates a dialect's token kinds, scanners, recogniser and decision replay from its
grammar file (and the grammar files it extends).

    zqgen.py <grammar file> <output folder> [--depfile FILE]

writes, Prefix being the grammar's %prefix:
  <Prefix>Tokens.h    token kinds, keyword texts
  <Prefix>Scan.h/.cpp the scanner classes over the core's table scanner
  <Prefix>Pars.h      the parser class: productions, alternative labels, dispatch
  <Prefix>Grammar.cpp recognisers and decision replays
  <Prefix>Grammar.txt report: rule origins, remembered productions, conflicts, scanner sizes

It fails, naming what is wrong, on an unknown token or production, a production no entry
reaches, and a conflict (branches two tokens of look-ahead cannot tell apart) in a
production that the grammar does not list under %expect-conflicts.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from zqgrammar import GrammarError, read_grammar  # noqa: E402
from zqanalysis import Analysis  # noqa: E402
from zqemit import Emitter, write  # noqa: E402


def check_analysis(g, a):
    """Raises GrammarError on unreachable productions and undeclared conflicts; answers
    the conflicts."""
    lost = a.unreachable()
    if lost:
        raise GrammarError('%s: no entry reaches production%s %s (remove %s)' % (
            g.name + '.grammar', 's' if len(lost) > 1 else '', ', '.join(lost), 'them' if len(lost) > 1 else 'it'))
    conflicts = a.conflicts()
    found = {c[0] for c in conflicts}
    undeclared = [c for c in conflicts if c[0] not in g.expect]
    if undeclared:
        lines = ['  %s, %s: %s and %s, e.g. on %s' % c for c in undeclared]
        raise GrammarError('%s: conflicts not declared under %%expect-conflicts:\n%s' % (
            g.name + '.grammar', '\n'.join(lines)))
    stale = sorted(p for p in g.expect if p not in found)
    if stale:
        raise GrammarError('%s: %%expect-conflicts names production%s without a conflict: %s' % (
            g.name + '.grammar', 's' if len(stale) > 1 else '', ', '.join(stale)))
    return conflicts


def generate(path, outdir, depfile=None):
    g = read_grammar(path)
    a = Analysis(g)
    conflicts = check_analysis(g, a)
    e = Emitter(g, a)
    os.makedirs(outdir, exist_ok=True)
    p = g.prefix
    write(os.path.join(outdir, p + 'Tokens.h'), e.tokens_h())
    write(os.path.join(outdir, p + 'Scan.h'), e.scan_h())
    write(os.path.join(outdir, p + 'Scan.cpp'), e.scan_cpp())
    grammar_cpp = e.grammar_cpp()  # fills the sets and the guards (declared in the header)
    write(os.path.join(outdir, p + 'Pars.h'), e.pars_h())
    write(os.path.join(outdir, p + 'Grammar.cpp'), grammar_cpp)
    write(os.path.join(outdir, p + 'Grammar.txt'), e.report(conflicts))
    if depfile:
        here = os.path.dirname(os.path.abspath(__file__))
        deps = g.files + [os.path.join(here, f) for f in sorted(os.listdir(here)) if f.endswith('.py')]
        outs = [os.path.join(outdir, p + s) for s in ('Tokens.h', 'Scan.h', 'Scan.cpp', 'Pars.h', 'Grammar.cpp')]
        write(depfile, '%s: %s\n' % (' '.join(o.replace(' ', '\\ ') for o in outs),
                                     ' '.join(d.replace(' ', '\\ ') for d in deps)))
    return g


def main(argv):
    args = list(argv[1:])
    depfile = None
    if '--depfile' in args:
        i = args.index('--depfile')
        depfile = args[i + 1]
        del args[i:i + 2]
    if len(args) != 2:
        sys.stderr.write(__doc__)
        return 2
    try:
        generate(args[0], args[1], depfile)
    except GrammarError as e:
        sys.stderr.write('%s\n' % e)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
