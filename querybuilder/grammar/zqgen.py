#!/usr/bin/env python3
"""Generates a dialect's token kinds, way-point recogniser and decision replay from its
grammar file.

    zqgen.py <grammar file> <class name> <output folder>

writes <Prefix>Tokens.h, <Prefix>GrammarDecl.inc (members to include in the parser class)
and <Prefix>Grammar.inc (their definitions), Prefix being the class name without "Parser".
"""
import os
import re
import sys


class GrammarError(Exception):
    pass


def fail(msg):
    raise GrammarError(msg)


TOKEN_RE = re.compile(r'\s*(?:("[^"]*")|(::=)|(\?!?[A-Za-z_]\w*(?:\([^)]*\))?)|(ε)|([()\[\]{}|;])|([A-Za-z_][\w\-]*))')


class Grammar:
    def __init__(self):
        self.kinds = {}        # grammar name -> (kind number, C++ name)
        self.kind_names = {}   # number -> C++ name
        self.keywords = []     # (kind, text)
        self.entries = []      # (entry, production)
        self.rules = {}        # production -> node
        self.order = []

    def add_kind(self, gname, num, cname):
        if gname in self.kinds:
            fail('token %s declared twice' % gname)
        if num in self.kind_names:
            fail('token kind %d declared twice' % num)
        self.kinds[gname] = (num, cname)
        self.kind_names[num] = cname


def read_grammar(path):
    g = Grammar()
    lines = open(path, encoding='utf-8').read().split('\n')
    i = 0
    rule_text = []
    in_grammar = False
    while i < len(lines):
        line = lines[i]
        i += 1
        stripped = line.strip()
        if not stripped or stripped.startswith('#'):
            continue
        if in_grammar:
            rule_text.append(line)
            continue
        parts = stripped.split()
        d = parts[0]
        if d == '%token':
            g.add_kind(parts[2], int(parts[1]), parts[2])
        elif d == '%symbol':
            g.add_kind(parts[2], int(parts[1]), parts[3])
        elif d == '%keywords':
            k = int(parts[1])
            while True:
                if i >= len(lines):
                    fail('%keywords without %end')
                kl = lines[i].strip()
                i += 1
                if kl == '%end':
                    break
                for w in kl.split():
                    name = w.upper().replace('-', '_')
                    g.add_kind(name, k, 'kw' + name)
                    g.keywords.append((k, w))
                    k += 1
        elif d == '%entry':
            g.entries.append((parts[1], parts[2]))
        elif d == '%grammar':
            in_grammar = True
        else:
            fail('unknown directive %s' % d)
    parse_rules(g, '\n'.join(rule_text))
    return g


def tokenize(text):
    pos = 0
    out = []
    text = '\n'.join(l for l in text.split('\n') if not l.strip().startswith('#'))
    while pos < len(text):
        if text[pos:].strip() == '':
            break
        m = TOKEN_RE.match(text, pos)
        if not m or m.end() == pos:
            fail('cannot read grammar at: %r' % text[pos:pos + 30])
        pos = m.end()
        out.append(m.group(m.lastindex))
    return out


def parse_rules(g, text):
    toks = tokenize(text)
    pos = [0]

    def peek():
        return toks[pos[0]] if pos[0] < len(toks) else None

    def take(expected=None):
        t = peek()
        if t is None:
            fail('unexpected end of grammar')
        if expected is not None and t != expected:
            fail('expected %s, found %s' % (expected, t))
        pos[0] += 1
        return t

    def parse_seq(stops):
        items = []
        while peek() not in stops:
            t = take()
            if t == '(':
                items.append(parse_group(')'))
            elif t == '[':
                items.append(('opt', parse_seq({']'})))
                take(']')
            elif t == '{':
                items.append(('rep', parse_seq({'}'})))
                take('}')
            elif t == 'ε':
                pass
            elif t.startswith('"'):
                sym = t
                if sym not in g.kinds:
                    fail('unknown symbol %s' % sym)
                items.append(('t', sym))
            elif t[0].islower():
                items.append(('nt', t))
            elif t.startswith('?'):
                fail('predicate %s not at the start of an alternative' % t)
            else:
                if t not in g.kinds:
                    fail('unknown token %s' % t)
                items.append(('t', t))
        return ('seq', items)

    def parse_group(close):
        alts = []
        while True:
            preds = []
            while peek() is not None and peek().startswith('?'):
                preds.append(take())
            alts.append((preds, parse_seq({'|', close})))
            if take() == close:
                break
        return ('alt', alts)

    while peek() is not None:
        name = take()
        if not name[0].islower():
            fail('production name expected, found %s' % name)
        take('::=')
        body = parse_seq({';'})
        take(';')
        if name in g.rules:
            fail('production %s defined twice' % name)
        g.rules[name] = body
        g.order.append(name)
    for name, body in g.rules.items():
        check_refs(g, body, name)
    for e, p in g.entries:
        if p not in g.rules:
            fail('entry %s names unknown production %s' % (e, p))


def check_refs(g, node, where):
    k = node[0]
    if k == 'nt' and node[1] not in g.rules:
        fail('%s uses unknown production %s' % (where, node[1]))
    if k == 'seq':
        for it in node[1]:
            check_refs(g, it, where)
    elif k in ('opt', 'rep'):
        check_refs(g, node[1], where)
    elif k == 'alt':
        for _, s in node[1]:
            check_refs(g, s, where)


class Analysis:
    def __init__(self, g):
        self.g = g
        self.nullable = {n: False for n in g.rules}
        self.first = {n: set() for n in g.rules}
        changed = True
        while changed:
            changed = False
            for n, body in g.rules.items():
                nl, fs = self.node(body)
                if nl != self.nullable[n] or fs != self.first[n]:
                    self.nullable[n], self.first[n] = nl, fs
                    changed = True

    def kind(self, name):
        return self.g.kinds[name][0]

    # FIRST2: the token pairs a construct can start with (shorter tuples: it can end early).
    def compute_first2(self):
        self.first2 = {n: frozenset() for n in self.g.rules}
        changed = True
        while changed:
            changed = False
            for n, body in self.g.rules.items():
                f = self.f2(body)
                if f != self.first2[n]:
                    self.first2[n] = f
                    changed = True

    @staticmethod
    def cat2(a, b):
        out = set()
        for x in a:
            if len(x) >= 2:
                out.add(x[:2])
            else:
                for y in b:
                    out.add((x + y)[:2])
        return frozenset(out)

    def f2(self, node):
        k = node[0]
        if k == 't':
            return frozenset({(self.kind(node[1]),)})
        if k == 'nt':
            return self.first2[node[1]]
        if k == 'seq':
            acc = frozenset({()})
            for it in node[1]:
                acc = self.cat2(acc, self.f2(it))
            return acc
        if k == 'opt':
            return frozenset({()}) | self.f2(node[1])
        if k == 'rep':
            body = self.f2(node[1])
            acc = frozenset({()})
            while True:
                nxt = frozenset({()}) | self.cat2(body, acc)
                if nxt == acc:
                    return acc
                acc = nxt
        if k == 'alt':
            out = frozenset()
            for _, sq in node[1]:
                out |= self.f2(sq)
            return out
        fail('bad node %r' % (node,))

    def node(self, node):
        k = node[0]
        if k == 't':
            return False, {self.kind(node[1])}
        if k == 'nt':
            return self.nullable[node[1]], set(self.first[node[1]])
        if k == 'seq':
            return self.seq(node[1])
        if k in ('opt', 'rep'):
            return True, self.node(node[1])[1]
        if k == 'alt':
            nl, fs = False, set()
            for _, s in node[1]:
                a, b = self.node(s)
                nl = nl or a
                fs |= b
            return nl, fs
        fail('bad node %r' % (node,))

    def seq(self, items):
        fs = set()
        for it in items:
            nl, f = self.node(it)
            fs |= f
            if not nl:
                return False, fs
        return True, fs


class Emitter:
    def __init__(self, g, cls, prefix):
        self.g = g
        self.a = Analysis(g)
        self.a.compute_first2()
        self.pairs = []
        self.cls = cls
        self.prefix = prefix
        self.sets = {}
        self.n = 0

    def kset(self, kinds):
        key = tuple(sorted(kinds))
        if key not in self.sets:
            self.sets[key] = 'kSet%d' % len(self.sets)
        return self.sets[key]

    def uid(self):
        self.n += 1
        return self.n

    # rest: (first set, nullable) of what follows inside the production.
    def guard(self, node, rest):
        nl, fs = self.a.node(node) if node is not None else (True, set())
        if not nl:
            return fs
        if not rest[1]:
            return fs | rest[0]
        return None

    def assign_code(self, dest, src, kinds):
        if kinds is None:
            return '(%s).Assign(%s)' % (dest, src)
        if len(kinds) == 1:
            return 'AssignKind(%s, %s, %d)' % (dest, src, next(iter(kinds)))
        return 'AssignIn(%s, %s, %s)' % (dest, src, self.kset(kinds))

    def guard_code(self, lst, kinds):
        if kinds is None:
            return None
        if len(kinds) == 1:
            return 'LookAhead(%s, %d)' % (lst, next(iter(kinds)))
        return 'LookAheadIn(%s, %s)' % (lst, self.kset(kinds))

    def pred_cond(self, preds):
        conds = []
        for p in preds:
            if p.startswith('?next2not'):
                continue
            m = re.match(r'\?version(>=|<|==)(\d+)$', p)
            if m:
                conds.append('ServerVersion %s %s' % (m.group(1), m.group(2)))
                continue
            neg = p.startswith('?!')
            flag = p[2:] if neg else p[1:]
            if flag not in ('FullCondition', 'LeftOperandIsCondition'):
                fail('unknown predicate %s' % p)
            conds.append(('!' if neg else '') + flag)
        return ' && '.join(conds)

    def next2(self, preds):
        for p in preds:
            m = re.match(r'\?next2not\(([^)]*)\)', p)
            if m:
                kinds = set()
                for w in m.group(1).split():
                    if w not in self.g.kinds:
                        fail('unknown token %s in %s' % (w, p))
                    kinds.add(self.a.kind(w))
                return kinds
        return None

    def rest_of(self, cont):
        nl, fs = self.a.seq(cont)
        return (fs, nl)

    # Second-token filter of a guard: for each first token, the tokens that may follow it in
    # X and the rest of the production (anything past the production's end).
    def pair_guard(self, L, node, cont, first):
        if first is None:
            return None
        items = ([node] if node is not None else []) + list(cont) + [('any',)]
        acc = frozenset({()})
        for it in items:
            acc = self.a.cat2(acc, frozenset({(-1,)}) if it[0] == 'any' else self.a.f2(it))
        seconds = {}
        for t in acc:
            if len(t) < 2 or t[0] == -1 or t[0] not in first:
                continue
            seconds.setdefault(t[0], set()).add(t[1])
        restricted = [k for k, v in seconds.items() if -1 not in v]
        if not restricted or len(seconds) > 64:
            return None
        entries = []
        for k1 in sorted(seconds):
            v = seconds[k1]
            entries.append((k1, None if -1 in v else self.kset(v)))
        name = 'kPairs%d' % len(self.pairs)
        self.pairs.append((name, entries))
        return 'LookAheadPairs(%s, %s, %d)' % (L, name, len(entries))

    def rec(self, node, cont, L, out, ind):
        rest = self.rest_of(cont)
        k = node[0]
        pad = '  ' * ind
        if k == 't':
            out.append('%sExpect(%s, %d);' % (pad, L, self.a.kind(node[1])))
        elif k == 'nt':
            out.append('%sR_%s(%s);' % (pad, node[1], L))
        elif k == 'seq':
            items = node[1]
            for i, it in enumerate(items):
                self.rec(it, list(items[i + 1:]) + list(cont), L, out, ind)
        elif k == 'opt':
            u = self.uid()
            out.append('%sif (!%s.Empty()) {' % (pad, L))
            out.append('%s  TzqListLease skip%d;' % (pad, u))
            sgs = self.guard(None, rest)
            out.append('%s  %s;' % (pad, self.assign_code('*skip%d' % u, L, sgs)))
            sp = self.pair_guard('*skip%d' % u, None, cont, sgs)
            if sp:
                out.append('%s  %s;' % (pad, sp))
            out.append('%s  RecordDecision(*skip%d, 0);' % (pad, u))
            tgs = self.guard(node[1], rest)
            tg = self.guard_code(L, tgs)
            tp = self.pair_guard(L, node[1], cont, tgs)
            if tg and tp:
                tg = '%s && %s' % (tg, tp)
            out.append('%s  if (%s) {' % (pad, tg or '!%s.Empty()' % L))
            out.append('%s    RecordDecision(%s, 1);' % (pad, L))
            self.rec(node[1], cont, L, out, ind + 2)
            out.append('%s  }' % pad)
            out.append('%s  %s.AddList(*skip%d);' % (pad, L, u))
            out.append('%s}' % pad)
        elif k == 'rep':
            u = self.uid()
            body = node[1]
            if self.a.node(body)[0]:
                fail('a repetition body that can be empty')
            out.append('%sif (!%s.Empty()) {' % (pad, L))
            out.append('%s  TzqListLease exits%d;' % (pad, u))
            egs = self.guard(None, rest)
            out.append('%s  %s;' % (pad, self.assign_code('*exits%d' % u, L, egs)))
            ep = self.pair_guard('*exits%d' % u, None, cont, egs)
            if ep:
                out.append('%s  %s;' % (pad, ep))
            out.append('%s  RecordDecision(*exits%d, 0);' % (pad, u))
            out.append('%s  while (!%s.Empty()) {' % (pad, L))
            bgs = self.guard(body, rest)
            bg = self.guard_code(L, bgs)
            bp = self.pair_guard(L, body, [node] + list(cont), bgs)
            if bp:
                bg = '%s && %s' % (bg, bp)
            out.append('%s    if (!(%s)) break;' % (pad, bg))
            out.append('%s    RecordDecision(%s, 1);' % (pad, L))
            self.rec(body, [node] + list(cont), L, out, ind + 2)
            out.append('%s    AddWithDecision(*exits%d, %s, 0);' % (pad, u, L))
            out.append('%s  }' % pad)
            out.append('%s  %s.MoveFrom(*exits%d);' % (pad, L, u))
            out.append('%s}' % pad)
        elif k == 'alt':
            u = self.uid()
            alts = node[1]
            out.append('%sif (!%s.Empty()) {' % (pad, L))
            out.append('%s  TzqListLease saved%d, result%d;' % (pad, u, u))
            out.append('%s  saved%d->MoveFrom(%s);' % (pad, u, L))
            for i, (preds, s) in enumerate(alts):
                cond = self.pred_cond(preds)
                out.append('%s  %s{' % (pad, ('if (%s) ' % cond) if cond else ''))
                g = self.guard(s, rest)
                if i == len(alts) - 1:
                    out.append('%s    %s.MoveFrom(*saved%d);' % (pad, L, u))
                    gc = self.guard_code(L, g)
                    if gc:
                        out.append('%s    %s;' % (pad, gc))
                else:
                    out.append('%s    %s;' % (pad, self.assign_code(L, '*saved%d' % u, g)))
                ap = self.pair_guard(L, s, cont, g)
                if ap:
                    out.append('%s    %s;' % (pad, ap))
                n2 = self.next2(preds)
                if n2:
                    out.append('%s    LookAhead2NotIn(%s, %s);' % (pad, L, self.kset(n2)))
                out.append('%s    if (!%s.Empty()) {' % (pad, L))
                out.append('%s      RecordDecision(%s, %d);' % (pad, L, i))
                self.rec(s, cont, L, out, ind + 3)
                out.append('%s      result%d->AddList(%s);' % (pad, u, L))
                out.append('%s    }' % pad)
                out.append('%s  }' % pad)
            out.append('%s  %s.MoveFrom(*result%d);' % (pad, L, u))
            out.append('%s}' % pad)

    def rep_code(self, node, out, ind):
        k = node[0]
        pad = '  ' * ind
        if k == 't':
            out.append('%sReplayToken();' % pad)
        elif k == 'nt':
            out.append('%sCstChild(P_%s());' % (pad, node[1]))
        elif k == 'seq':
            for it in node[1]:
                self.rep_code(it, out, ind)
        elif k == 'opt':
            out.append('%sif (ReplayDecision(2)) {' % pad)
            self.rep_code(node[1], out, ind + 1)
            out.append('%s}' % pad)
        elif k == 'rep':
            out.append('%swhile (ReplayDecision(2)) {' % pad)
            self.rep_code(node[1], out, ind + 1)
            out.append('%s}' % pad)
        elif k == 'alt':
            alts = node[1]
            out.append('%sswitch (ReplayDecision(%d)) {' % (pad, len(alts)))
            for i, (_, s) in enumerate(alts):
                out.append('%s  case %d: {' % (pad, i))
                self.rep_code(s, out, ind + 2)
                out.append('%s  } break;' % pad)
            out.append('%s  default: break;' % pad)
            out.append('%s}' % pad)

    def emit(self, outdir):
        g = self.g
        p = self.prefix
        # Tokens.
        t = ['// Generated by zqgen.py from the dialect grammar; do not edit.', '#pragma once', '',
             'namespace %sTok {' % p, 'enum Kind : int {']
        for num in sorted(g.kind_names):
            t.append('  %s = %d,' % (g.kind_names[num], num))
        t.append('};')
        if g.keywords:
            t.append('constexpr int kFirstKeyword = %d;' % g.keywords[0][0])
            t.append('constexpr int kKeywordCount = %d;' % len(g.keywords))
            t.append('inline constexpr const char* kKeywordTexts[] = {')
            for k, w in g.keywords:
                t.append('    "%s",' % w)
            t.append('};')
        t.append('}  // namespace %sTok' % p)
        write(os.path.join(outdir, p + 'Tokens.h'), '\n'.join(t) + '\n')
        # Declarations.
        d = ['// Generated by zqgen.py from the dialect grammar; do not edit.',
             '// Members of %s: one recogniser and one replay per production.' % self.cls,
             'public:', '  enum Production : int {']
        for n in g.order:
            d.append('    kProd_%s,' % n)
        d.append('  };')
        d.append('  static const char* const kProductionNames[];')
        d.append('protected:')
        d.append('  void RecognizeEntry(TzqParseEntry entry, TzqWayPointsList& list) override;')
        d.append('  int ReplayEntry(TzqParseEntry entry) override;')
        d.append('private:')
        for n in g.order:
            d.append('  void R_%s(TzqWayPointsList& L);' % n)
            d.append('  int P_%s();' % n)
        write(os.path.join(outdir, p + 'GrammarDecl.inc'), '\n'.join(d) + '\n')
        # Definitions.
        body = []
        for n in g.order:
            body.append('void %s::R_%s(TzqWayPointsList& L) {' % (self.cls, n))
            body.append('  if (L.Empty()) return;')
            body.append('  TDepthGuard depth_(*this);')
            self.rec(g.rules[n], [], 'L', body, 1)
            body.append('}')
            body.append('')
            body.append('int %s::P_%s() {' % (self.cls, n))
            body.append('  const int mark_ = CstMark();')
            self.rep_code(g.rules[n], body, 1)
            body.append('  return CstEnd(kProd_%s, mark_);' % n)
            body.append('}')
            body.append('')
        head = ['// Generated by zqgen.py from the dialect grammar; do not edit.', '',
                'namespace {']
        for key, name in sorted(self.sets.items(), key=lambda kv: int(kv[1][4:])):
            head.append('constexpr TzqKindSet %s{%s};' % (name, ', '.join(str(k) for k in key)))
        for name, entries in self.pairs:
            head.append('constexpr TzqKindPair %s[] = {%s};' % (
                name, ', '.join('{%d, %s}' % (k, ('&' + st) if st else 'nullptr') for k, st in entries)))
        head.append('}  // namespace')
        head.append('')
        head.append('const char* const %s::kProductionNames[] = {' % self.cls)
        for n in g.order:
            head.append('    "%s",' % n)
        head.append('};')
        head.append('')
        head.append('void %s::RecognizeEntry(TzqParseEntry entry, TzqWayPointsList& list) {' % self.cls)
        head.append('  switch (entry) {')
        for e, prod in g.entries:
            head.append('    case TzqParseEntry::%s: R_%s(list); break;' % (e, prod))
        head.append('  }')
        head.append('}')
        head.append('')
        head.append('int %s::ReplayEntry(TzqParseEntry entry) {' % self.cls)
        head.append('  switch (entry) {')
        for e, prod in g.entries:
            head.append('    case TzqParseEntry::%s: return P_%s();' % (e, prod))
        head.append('  }')
        head.append('  return -1;')
        head.append('}')
        head.append('')
        write(os.path.join(outdir, p + 'Grammar.inc'), '\n'.join(head + body) + '\n')


def write(path, text):
    if os.path.exists(path) and open(path, encoding='utf-8').read() == text:
        return
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def main():
    if len(sys.argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    path, cls, outdir = sys.argv[1:]
    prefix = cls[:-len('Parser')] if cls.endswith('Parser') else cls
    try:
        g = read_grammar(path)
        os.makedirs(outdir, exist_ok=True)
        Emitter(g, cls, prefix).emit(outdir)
    except GrammarError as e:
        sys.stderr.write('%s: %s\n' % (path, e))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
