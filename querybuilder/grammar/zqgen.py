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

    def rec(self, node, rest, L, out, ind):
        k = node[0]
        pad = '  ' * ind
        if k == 't':
            out.append('%sExpect(%s, %d);' % (pad, L, self.a.kind(node[1])))
        elif k == 'nt':
            out.append('%sR_%s(%s);' % (pad, node[1], L))
        elif k == 'seq':
            items = node[1]
            for i, it in enumerate(items):
                nl, fs = self.a.seq(items[i + 1:])
                r = (fs | rest[0], rest[1]) if nl else (fs, False)
                self.rec(it, r, L, out, ind)
        elif k == 'opt':
            u = self.uid()
            out.append('%sif (!%s.Empty()) {' % (pad, L))
            out.append('%s  TzqListLease skip%d;' % (pad, u))
            out.append('%s  %s;' % (pad, self.assign_code('*skip%d' % u, L, self.guard(None, rest))))
            out.append('%s  RecordDecision(*skip%d, 0);' % (pad, u))
            tg = self.guard_code(L, self.guard(node[1], rest))
            out.append('%s  if (%s) {' % (pad, tg or '!%s.Empty()' % L))
            out.append('%s    RecordDecision(%s, 1);' % (pad, L))
            self.rec(node[1], rest, L, out, ind + 2)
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
            out.append('%s  %s;' % (pad, self.assign_code('*exits%d' % u, L, self.guard(None, rest))))
            out.append('%s  RecordDecision(*exits%d, 0);' % (pad, u))
            out.append('%s  while (!%s.Empty()) {' % (pad, L))
            bg = self.guard_code(L, self.guard(body, rest))
            out.append('%s    if (!%s) break;' % (pad, bg))
            out.append('%s    RecordDecision(%s, 1);' % (pad, L))
            brest = (self.a.node(body)[1] | rest[0], rest[1])
            self.rec(body, brest, L, out, ind + 2)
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
                n2 = self.next2(preds)
                if n2:
                    out.append('%s    LookAhead2NotIn(%s, %s);' % (pad, L, self.kset(n2)))
                out.append('%s    if (!%s.Empty()) {' % (pad, L))
                out.append('%s      RecordDecision(%s, %d);' % (pad, L, i))
                self.rec(s, rest, L, out, ind + 3)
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
            self.rec(g.rules[n], (set(), True), 'L', body, 1)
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
